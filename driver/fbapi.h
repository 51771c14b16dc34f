#pragma once

// The Firebird headers, for the driver's own sources only. They are taken from
// a system include folder so that their own warnings stay theirs.
#include <firebird/Interface.h>
#include <ibase.h>

#include <QByteArray>
#include <QString>

namespace fbapi {

using Status = Firebird::CheckStatusWrapper;

// Raises EIBInterBaseError when the status holds an error.
void check(Status& status);

// The text the client library composes for a status ("msg\n-msg...").
QString formatStatus(Firebird::IStatus* status);

// Names, paths and parameter texts as the client library expects them: UTF-8,
// announced by isc_dpb_utf8_filename / isc_spb_utf8_filename.
inline QByteArray toClient(const QString& text) {
    return text.toUtf8();
}

} // namespace fbapi
