/*
 * Composes the texts shown when a database cannot be opened or is read-only, and puts them on
 * screen. Most functions return a ConnectionMessage ready to show, while the two for the server
 * path return plain text that the caller keeps and wraps later. Driver errors go last through
 * FirebirdMessageLines, except the server error, which stands alone. Only ShowConnectionMessage
 * opens a window.
 */
#include "dbaccess/connectionmessages.h"

#include "dbaccess/u_common_resources.h"
#include "text/formatargs.h"

using namespace u_common_resources;

namespace {

const QString lineBreak = QStringLiteral("\r\n");

// The first bytes of a text in UTF-8, never cutting a character in two.
QString firstBytes(const QString& text, int maxBytes) {
    QString result;
    int used = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is measured and appended as one character, since neither half can be
        // encoded alone; the loop then steps over its second half.
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const QString character = text.mid(i, pair ? 2 : 1);
        const int size = int(character.toUtf8().size());
        // With 99 of 100 bytes used, a two-byte "é" would make 101, so the result ends at 99
        // bytes.
        if (used + size > maxBytes)
            break;
        result += character;
        used += size;
        if (pair)
            ++i;
    }
    return result;
}

// Names longer than this are cut in the hints, so that the message window stays readable.
constexpr int maxNameBytesInHint = 100;

QString aliasHint(const QString& databaseName) {
    return FormatArgs(rs_error_verify_that_database_alias_is_defined_in_alias_conf_file,
                      {firstBytes(databaseName, maxNameBytesInHint)});
}

ConnectionMessage question(const QString& text) {
    // The values follow the order of ConnectionMessage's fields, so reordering the struct means
    // changing this line too.
    return {text, MessageKind::Error, buttons({Yes, No}), true};
}

} // namespace

QString FirebirdMessageLines(const QString& driverError) {
    return rs_firebird_message + lineBreak + driverError;
}

ConnectionMessage MsgDatabaseFileMissing(const QString& databaseName) {
    return {FormatArgs(rs_error_database_file_doesnt_exist, {databaseName})};
}

ConnectionMessage AskUseReadOnlyDatabase() {
    return question(rs_confirm_using_readonly_database);
}

ConnectionMessage AskClearReadOnly() {
    return question(rs_confirm_readonly_supress);
}

ConnectionMessage MsgReadOnlyRefused() {
    return {rs_error_cannot_start_software_with_a_readonly_database};
}

ConnectionMessage MsgStructureRejected(const QString& checkError) {
    return {rs_error_database_too_old_or_corrupted + FirebirdMessageLines(checkError)};
}

ConnectionMessage MsgServerError(const QString& serverError) {
    ConnectionMessage message{serverError};
    message.withOwner = false;
    return message;
}

ConnectionMessage MsgRetryFailed(const QString& databaseName, const QString& driverError,
                                 platform::PathStyle style) {
    QString text = rs_error_cannot_connect_to_database + lineBreak + lineBreak;
    // OpeningCall gets here only for local paths and aliases, and checkLocalFile has already found
    // a local path's file, so only an alias needs a hint.
    if (platform::databaseNameForm(databaseName, style) == platform::DatabaseNameForm::ServerAlias)
        text += aliasHint(databaseName);
    return {text + FirebirdMessageLines(driverError)};
}

QString MsgNoRights(const QString& checkError) {
    return rs_error_you_are_identified_on_server_but_you_have_no_right_on_database + lineBreak + lineBreak +
           FirebirdMessageLines(checkError);
}

QString MsgConnectFailed(const QString& databaseName, const QString& driverError, platform::PathStyle style) {
    return rs_error_cannot_connect_to_database + lineBreak + lineBreak + ConnectHint(databaseName, style) +
           FirebirdMessageLines(driverError);
}

QString ConnectHint(const QString& databaseName, platform::PathStyle style) {
    switch (platform::databaseNameForm(databaseName, style)) {
    case platform::DatabaseNameForm::HostPath: {
        // Cutting at the first colon keeps later ones in the path: "srv:C:\base.fdb" gives "srv"
        // and "C:\base.fdb". Only the second part is shortened.
        const qsizetype colon = databaseName.indexOf(QLatin1Char(':'));
        const QString host = databaseName.left(colon);
        const QString alias = firstBytes(databaseName.mid(colon + 1), maxNameBytesInHint);
        return FormatArgs(rs_error_verify_that_your_connected_to_network_server_address_alias_password,
                          {host, alias}) +
               lineBreak + lineBreak;
    }
    case platform::DatabaseNameForm::ServerAlias:
        return aliasHint(databaseName) + lineBreak + lineBreak;
    case platform::DatabaseNameForm::LocalPath:
    case platform::DatabaseNameForm::LeadingColon:
        break;
    }
    // Local paths and names with a leading colon share this hint, which ends with one more line
    // break than the others.
    return rs_error_verify_that_its_file_exists + lineBreak + lineBreak + lineBreak;
}

DialogResult ShowConnectionMessage(const ConnectionMessage& message, QWidget* owner) {
    // The return value matters for the Yes/No questions; the other messages offer only OK.
    return MessageDialog(message.text, message.kind, message.buttons, message.withOwner ? owner : nullptr,
                         BoldText);
}
