#pragma once

#include "dialogs/messagedialog.h"
#include "platform/pathstyle.h"

#include <QString>

class QWidget;

// The messages that explain why a database could not be opened. Composing a
// message is kept apart from showing it, so that the texts can be checked on
// their own.
struct ConnectionMessage {
    QString text;
    MessageKind kind = MessageKind::Error;
    DialogButtons buttons = ::buttons({OK});
    // Whether the window of the opening owns the message (the server error is shown without owner).
    bool withOwner = true;
};

ConnectionMessage MsgDatabaseFileMissing(const QString& databaseName);
ConnectionMessage AskUseReadOnlyDatabase();
ConnectionMessage AskClearReadOnly();
ConnectionMessage MsgReadOnlyRefused();
ConnectionMessage MsgStructureRejected(const QString& checkError);
ConnectionMessage MsgServerError(const QString& serverError);
ConnectionMessage MsgRetryFailed(const QString& databaseName, const QString& driverError,
                                 platform::PathStyle style = platform::nativePathStyle());

// The two messages kept as the last error of the server path: plain texts until one is shown.
QString MsgNoRights(const QString& checkError);
QString MsgConnectFailed(const QString& databaseName, const QString& driverError,
                         platform::PathStyle style = platform::nativePathStyle());

// What to verify, chosen by the form of the database name.
QString ConnectHint(const QString& databaseName, platform::PathStyle style = platform::nativePathStyle());

// The driver's own words, as the last lines of a message.
QString FirebirdMessageLines(const QString& driverError);

// Shows a composed message in bold, owned by owner unless the message is shown without owner.
DialogResult ShowConnectionMessage(const ConnectionMessage& message, QWidget* owner);
