// The check at login as a desktop entry of the user's autostart folder, which the desktops
// that follow freedesktop.org's autostart rules start when the session opens.
#include "ops/loginreminder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace loginreminder {

namespace {

// One argument of an Exec= key: between double quotes, where the quote, the back quote, the
// dollar sign and the backslash take a backslash before them; then the value is escaped as any
// string of the entry (a backslash doubled) and a % doubled, since %x is a field code.
QString execArgument(const QString& argument) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    QString value;
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('%'))
            value += QStringLiteral("%%");
        else
            value += c;
    }
    return value;
}

bool hasControlCharacter(const QString& text) {
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

} // namespace

QString entryFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + EntryName;
}

QString apply(bool on, const QString& program) {
    const QString file = entryFile();
    if (!on) {
        if (QFile::exists(file) && !QFile::remove(file))
            return QStringLiteral(
                       "Le rappel à l'ouverture de la session n'a pas pu être retiré : %1 ne peut pas "
                       "être supprimé.")
                .arg(file);
        return {};
    }
    // A line break would end the Exec= line and let the rest be read as keys of their own.
    if (program.isEmpty() || hasControlCharacter(program))
        return QStringLiteral("Le rappel à l'ouverture de la session ne peut pas lancer « %1 » : son nom "
                              "contient un retour à la ligne ou un autre caractère de contrôle.")
            .arg(program);
    const QString text =
        QStringLiteral("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Rappel de sauvegarde Gardebase\n"
                       "Comment=Prévient à l'ouverture de la session quand la sauvegarde automatique a "
                       "échoué ou que la dernière sauvegarde est trop ancienne\n"
                       "Icon=gardebase\n"
                       "Exec=%1 --rappel\n"
                       "Terminal=false\n"
                       "NoDisplay=true\n"
                       "X-GNOME-Autostart-enabled=true\n")
            .arg(execArgument(program));
    // Written in one step: a session that opens meanwhile finds the old entry or the new one.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile entry(file);
    if (!entry.open(QIODevice::WriteOnly) || entry.write(text.toUtf8()) < 0 || !entry.commit())
        return QStringLiteral("Le rappel à l'ouverture de la session n'a pas pu être écrit dans %1 (%2).")
            .arg(file, entry.errorString());
    return {};
}

} // namespace loginreminder
