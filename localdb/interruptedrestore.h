#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What a restore of a database of this computer that was killed half-way left beside it (see
// restoremarks): the old database moved aside while its name is empty, a hidden temporary file
// holding a half-restored database. Looked for when the window shows the database.
namespace interruptedrestore {

// Settles what a restore of database that never finished left, unless a restore of it runs now
// in another program. The temporary files go. When the old database was moved aside and its
// name is free, askPutBack(question) decides whether it takes its name back; otherwise, or when
// it cannot, the answer says where it is. Answers the lines for the log (French); none when no
// restore was interrupted.
QStringList settle(const QString& database, const std::function<bool(const QString& question)>& askPutBack);

} // namespace interruptedrestore
