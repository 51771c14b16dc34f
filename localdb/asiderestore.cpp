/*
 * Moves a database file out of a restore's way by renaming it, and renames it back unless the
 * restore is declared good. The constructor checks that the file is free, picks an unused name,
 * writes a mark holding that name, then renames; m_aside stays true from that rename until putBack
 * or keep. The mark has to be written before the rename, so that a process killed in between
 * leaves a trace of where the database went.
 */
#include "localdb/asiderestore.h"

#include "localdb/restoremarks.h"
#include "localdb/restoretarget.h"
#include "platform/pathstyle.h"

#include <QFile>
#include <QFileInfo>

namespace asiderestore {

// For my.data.fdb the base is my.data and the extension .fdb; a name such as .fdb has its only dot
// at 0 and counts as having no extension.
QString asideNameFor(const QString& database, const QDateTime& when) {
    const QString folder = platform::folderPart(database, platform::nativePathStyle());
    const QString fileName = database.mid(folder.size());
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    return folder + base + QStringLiteral("_avant-restauration_") +
           when.toString(QStringLiteral("yyyy-MM-dd_HHmmss")) + extension;
}

QString putBack(const QString& keptName, const QString& database) {
    // A file that took the database's name meanwhile is not replaced: the old database then
    // stays under its kept name, and the user is told where.
    QFile file(keptName);
    if (!QFileInfo::exists(database) && file.rename(database))
        return QString();
    // Looked up again because the name may be taken after the first test; errorString only means
    // something when the rename was really tried.
    const QString reason =
        QFileInfo::exists(database) ? QStringLiteral("un fichier porte déjà son nom") : file.errorString();
    return QStringLiteral(
               "L'ancienne base de données n'a pas pu reprendre son nom (%1) : elle est gardée sous "
               "le nom\r\n%2")
        .arg(reason, keptName);
}

} // namespace asiderestore

namespace {

// The number goes before the extension, whose length comes from the database's own name because
// asideNameFor kept it: for x.fdb, 4 characters are counted back and number 2 gives "...-2.fdb".
QString withNumber(const QString& asideName, int number, const QString& database) {
    if (number < 2)
        return asideName;
    const QString fileName = QFileInfo(database).fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype extensionSize = dot > 0 ? fileName.size() - dot : 0;
    QString name = asideName;
    return name.insert(name.size() - extensionSize, QStringLiteral("-%1").arg(number));
}

} // namespace

// Ends either with m_aside true and m_problem empty, or with the file under its own name and the
// reason in m_problem.
DatabaseSetAside::DatabaseSetAside(const QString& database, const QStringList& params, const QDateTime& when)
    : m_database(database) {
    m_problem = restoretarget::inUseReason(database, params);
    if (!m_problem.isEmpty())
        return;
    const QString asideName = asiderestore::asideNameFor(database, when);
    QString error;
    for (int number = 1; number <= 99; ++number) {
        const QString candidate = withNumber(asideName, number, database);
        // exists() follows links and reports a dangling one as absent, yet its name is taken:
        // hence the second test.
        if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink())
            continue;
        if (!restoremarks::writeSetAsideMark(database, candidate)) {
            error = QStringLiteral("impossible d'écrire dans son dossier");
            break;
        }
        // QFile::rename never replaces an existing file (see restoretarget::putInPlaceOfNothing).
        QFile file(database);
        if (file.rename(candidate)) {
            m_keptName = candidate;
            m_aside = true;
            return;
        }
        error = file.errorString();
        // The mark names a candidate that was not used, so it goes before another name is tried or
        // the loop ends.
        restoremarks::removeSetAsideMark(database);
        if (!QFileInfo::exists(candidate))
            break; // not a name taken meanwhile: the rename itself is impossible
    }
    m_problem =
        QStringLiteral("Impossible de mettre de côté la base de données\r\n%1\r\n%2\r\nElle n'a pas été "
                       "modifiée.")
            .arg(database, error);
}

// The message of putBack is lost here; a caller that wants to show it calls putBack itself first.
DatabaseSetAside::~DatabaseSetAside() {
    putBack();
}

QString DatabaseSetAside::putBack() {
    if (!m_aside)
        return QString();
    // Cleared before the attempt, so a second call or the destructor does nothing, even when the
    // rename fails.
    m_aside = false;
    const QString problem = asiderestore::putBack(m_keptName, m_database);
    restoremarks::removeSetAsideMark(m_database);
    return problem;
}

void DatabaseSetAside::keep() {
    m_aside = false;
    restoremarks::removeSetAsideMark(m_database);
}
