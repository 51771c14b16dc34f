// The check at login as a value of the user's Run key, which Windows starts when the user logs on.
#include "ops/loginreminder.h"
#include "ops/schedule.h"

#include <QDir>
#include <QSettings>

namespace loginreminder {

namespace {

const QString RunKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString ValueName = QStringLiteral("Gardebase rappel");

} // namespace

QString entryFile() {
    return {};
}

QString apply(bool on, const QString& program) {
    QSettings run(RunKey, QSettings::NativeFormat);
    if (on)
        run.setValue(ValueName, schedule::windowsArgument(QDir::toNativeSeparators(program)) +
                                    QStringLiteral(" --rappel"));
    else
        run.remove(ValueName);
    run.sync();
    if (run.status() != QSettings::NoError)
        return on ? QStringLiteral("Le rappel à l'ouverture de la session n'a pas pu être inscrit dans le "
                                   "registre (clé Run de l'utilisateur).")
                  : QStringLiteral("Le rappel à l'ouverture de la session n'a pas pu être retiré du "
                                   "registre (clé Run de l'utilisateur).");
    return {};
}

} // namespace loginreminder
