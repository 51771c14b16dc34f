/*
 * Cuts an SQL script into statements to run one by one, and hands the backup-file test to
 * backupheader. The splitter goes through the script once, gathering text in current; quoted parts
 * and comments are consumed whole, so a terminator inside them ends nothing. Each finished piece
 * is stored, dropped as an isql command, or used to change the terminator.
 */
#include "localdb/emptydbarchive.h"

#include "localdb/backupheader.h"

#include <QFile>
#include <QRegularExpression>

namespace emptydbarchive {

namespace {

// isql's own commands, which are not SQL the server runs.
bool isIsqlCommand(const QString& statement) {
    // Only the listed SET forms are dropped: SET GENERATOR, for one, stays a statement.
    static const QRegularExpression command(
        QStringLiteral(
            "^(SET\\s+(SQL\\s+DIALECT|NAMES|AUTODDL|ECHO|BAIL|LIST|HEADING|COUNT|STATS|PLAN|TIME|"
            "WARNINGS|BLOBDISPLAY)\\b|CREATE\\s+(DATABASE|SCHEMA)\\b|CONNECT\\b|INPUT\\b|SHOW\\b|OUTPUT\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return command.match(statement).hasMatch();
}

} // namespace

bool isGbakBackupFile(const QString& path) {
    return backupheader::isGbakBackupFile(path);
}

QStringList splitSqlScript(const QString& script) {
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    auto finish = [&] {
        const QString statement = current.trimmed();
        current.clear();
        if (statement.isEmpty())
            return;
        const QRegularExpressionMatch newTerminator = setTerm.match(statement);
        // "SET TERM ^ ;" arrives as "SET TERM ^", already cut at the old terminator, and makes "^"
        // the new one.
        if (newTerminator.hasMatch())
            terminator = newTerminator.captured(1);
        else if (!isIsqlCommand(statement))
            statements << statement;
    };

    const qsizetype length = script.size();
    for (qsizetype i = 0; i < length;) {
        const QChar c = script[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quoted text or name, its doubled quotes included.
            qsizetype end = i + 1;
            while (end < length) {
                if (script[end] == c) {
                    // In 'it''s' the doubled quote is stepped over as a pair, so the text ends at
                    // the last quote.
                    if (end + 1 < length && script[end + 1] == c) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            // Without a closing quote, mid stops at the script's end and the loop is over.
            current += script.mid(i, end + 1 - i);
            i = end + 1;
        } else if (script.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = script.indexOf(QLatin1Char('\n'), i);
            // The line break is left for the next turn, so it still separates the words around the
            // comment.
            i = end < 0 ? length : end;
        } else if (script.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = script.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? length : end + 2;
            current += QLatin1Char(' ');
        } else if (script.mid(i, terminator.size()) == terminator) {
            finish();
            i += terminator.size();
        } else {
            current += c;
            ++i;
        }
    }
    // The last statement may lack its terminator.
    finish();
    return statements;
}

} // namespace emptydbarchive
