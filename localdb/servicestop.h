#pragma once

#include <QString>

class TIBDatabase;

// Stops a backup service that the in-process engine runs on the database `database` is
// attached to. Detaching the service does not stop it (it runs on to its end); what does is
// ending the attachment it reads the database through, which makes it fail at once and remove
// its output file. Every attachment to that database but `database`'s own is ended: in-process
// the engine holds the file for this program alone, so the others are the service's.
// Empty on success, otherwise the engine's text.
QString endServiceAttachments(TIBDatabase& database);
