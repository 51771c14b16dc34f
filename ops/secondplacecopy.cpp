#include "ops/secondplacecopy.h"

#include "localdb/childprocess.h"
#include "localdb/stoprequest.h"
#include "ops/backuprecord.h"
#include "ops/provencopy.h"
#include "ops/samefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace secondplacecopy {

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// work() in a thread of its own, while the event loop turns, for at most limitMs: looking at a
// share that does not answer blocks that thread, never the caller. None when it took longer (the
// thread is left to end whenever the system lets it).
template <typename T> std::optional<T> within(int limitMs, std::function<T()> work) {
    auto task = std::make_shared<std::packaged_task<T()>>(std::move(work));
    std::future<T> result = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (result.wait_for(std::chrono::seconds(0)) == std::future_status::ready ||
            clock.elapsed() > limitMs)
            loop.quit();
    });
    poll.start(10);
    if (result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        loop.exec();
    if (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}

struct Watched {
    bool made = false;
    bool ended = true; // false: the helper is still held by the system, left to end alone
    QString reason;    // in French, when not made
};

// Runs the copy helper with arguments and watches it: its progress, the user's stop, and a
// place (named) that stops answering for silenceLimitMs.
Watched watchedCopy(const QString& program, const QStringList& arguments, StopRequest* stop,
                    int silenceLimitMs, const QString& named,
                    const std::function<void(qint64, qint64)>& progress, qint64 total) {
    // On the heap: a helper that the system holds in a place that does not answer is left to
    // end on its own, and the program does not wait for it.
    auto* helper = new QProcess;
    helper->setStandardInputFile(QProcess::nullDevice());
    helper->setProcessChannelMode(QProcess::MergedChannels);
    PrepareChild(*helper);
    QEventLoop loop;
    QTimer silence;
    silence.setSingleShot(true);
    silence.setInterval(silenceLimitMs);
    // After a kill, how long the helper has to be gone.
    QTimer grace;
    grace.setSingleShot(true);
    grace.setInterval(2000);
    QObject::connect(&grace, &QTimer::timeout, &loop, &QEventLoop::quit);
    QString reason;
    const auto end = [&](const QString& why) {
        if (reason.isEmpty())
            reason = why;
        helper->kill();
        grace.start();
    };
    QObject::connect(&silence, &QTimer::timeout, &loop, [&] {
        end(QStringLiteral("%1 ne répond plus depuis %2 s").arg(named).arg(silenceLimitMs / 1000));
    });
    if (stop)
        QObject::connect(stop, &StopRequest::raisedNow, &loop,
                         [&] { end(QStringLiteral("arrêtée par l'utilisateur")); });
    const auto readLines = [&] {
        while (helper->canReadLine()) {
            const QString said = QString::fromUtf8(helper->readLine()).trimmed();
            if (said.startsWith(QLatin1String("copie ")) && progress)
                progress(said.mid(6).toLongLong(), total);
            else if (said.startsWith(QLatin1String("erreur ")) && reason.isEmpty())
                reason = said.mid(7);
        }
    };
    QObject::connect(helper, &QProcess::readyRead, &loop, [&] {
        silence.start();
        readLines();
    });
    QObject::connect(helper, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(helper, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    helper->start(program, arguments);
    AdoptStartedChild(*helper);
    silence.start();
    if (stop && stop->raised())
        end(QStringLiteral("arrêtée par l'utilisateur"));
    if (helper->state() != QProcess::NotRunning)
        loop.exec();
    QObject::disconnect(helper, nullptr, &loop, nullptr);
    Watched watched;
    watched.ended = helper->state() == QProcess::NotRunning;
    if (watched.ended)
        readLines(); // what it said last, with its end
    watched.made = watched.ended && helper->exitStatus() == QProcess::NormalExit && helper->exitCode() == 0 &&
                   reason.isEmpty();
    if (!watched.made && reason.isEmpty())
        reason = helper->error() == QProcess::FailedToStart
                     ? QStringLiteral("le programme de copie n'a pas pu être lancé")
                     : QStringLiteral("le programme de copie s'est arrêté sans dire pourquoi");
    watched.reason = reason;
    if (watched.ended)
        delete helper;
    else
        QObject::connect(helper, &QProcess::finished, helper, &QObject::deleteLater);
    return watched;
}

Result notMade(const QString& reason) {
    return {false, QString(), QStringLiteral("non faite : ") + reason};
}

} // namespace

QString helperProgram() {
    const QDir program(QCoreApplication::applicationDirPath());
    // Where the installation puts the program's helpers, then beside the program, as the build
    // leaves it.
    const QString installed =
        QDir::cleanPath(program.filePath(QStringLiteral(GARDEBASE_HELPERS_FROM_PROGRAM)));
    return QStandardPaths::findExecutable(QStringLiteral("gardebase-copy"), {installed, program.path()});
}

Result copy(const QString& backupFile, const secondplace::Place& place, bool verified, StopRequest* stop,
            const std::function<void(const QString&)>& line,
            const std::function<void(qint64, qint64)>& progress, int silenceLimitMs) {
    const QString named = secondplace::shownPlace(place);
    const auto failed = [&](const QString& reason) {
        line(QStringLiteral("Copie hors de cet ordinateur non faite : %1. La sauvegarde elle-même est bonne.")
                 .arg(reason));
        return notMade(reason);
    };
    const std::optional<backuprecord::Record> record = backuprecord::read(backupFile).record;
    if (!record)
        return failed(
            QStringLiteral("la sauvegarde n'a pas de fiche, sa copie ne pourrait pas être prouvée"));
    const std::optional<secondplace::Found> found = within<secondplace::Found>(
        silenceLimitMs, [place] { return secondplace::find(place, platform::mountedVolumes()); });
    if (!found)
        return failed(QStringLiteral("%1 ne répond pas").arg(named));
    if (found->folder.isEmpty())
        return failed(found->reason);
    const QString program = helperProgram();
    if (program.isEmpty())
        return failed(
            QStringLiteral("le programme gardebase-copy est introuvable parmi les fichiers de Gardebase"));

    const QString destination = QDir(found->folder).filePath(QFileInfo(backupFile).fileName());
    // The backup's own folder: a copy there would be the backup itself.
    if (samefile::sameFile(QFileInfo(backupFile).absolutePath(), found->folder))
        return failed(
            QStringLiteral("%1 est le dossier de la sauvegarde elle-même : choisissez un dossier sur un "
                           "autre disque")
                .arg(shown(found->folder)));
    const QString recordFile = backuprecord::recordPath(backupFile);
    QString problem;
    const QString recordSha = backuprecord::sha256Of(recordFile, &problem);
    if (!problem.isEmpty())
        return failed(problem);
    const qint64 total = record->size;

    line(QStringLiteral("Copie de la sauvegarde vers %1...").arg(named));
    // The previous copy there keeps its date, as at home, before the new one takes its name.
    datedcopies::DatedCopies dated(destination, place.keep);
    if (const QString refused = dated.keepPrevious(); !refused.isEmpty())
        return failed(refused);

    const Watched watched = watchedCopy(program,
                                        {record->sha256, backupFile, destination, recordSha, recordFile,
                                         backuprecord::recordPath(destination)},
                                        stop, silenceLimitMs, named, progress, total);
    bool made = watched.made;
    QString reason = watched.reason;
    const bool ended = watched.ended;
    // A disk pulled out (or unmounted) during the copy takes the copy with it, however well it
    // was written: it must be in the place now, under its name and at its size.
    if (made && within<bool>(silenceLimitMs, [destination, total] {
                    return QFileInfo(destination).size() == total;
                }) != std::optional<bool>(true)) {
        made = false;
        reason = provencopy::vanishedReason(found->folder);
    }
    if (!made) {
        if (ended) {
            // What the helper left under its temporary names, as long as the place answers.
            within<bool>(silenceLimitMs, [destination] {
                provencopy::removeLeftovers(destination);
                provencopy::removeLeftovers(backuprecord::recordPath(destination));
                return true;
            });
        }
        for (const QString& text : dated.finish(false, false))
            line(text);
        return failed(reason);
    }
    line(QStringLiteral("Copie vérifiée sur %1 : %2").arg(named, shown(destination)));
    for (const QString& text : dated.finish(true, verified))
        line(text);
    return {true, destination, QStringLiteral("vérifiée sur %1").arg(named)};
}

Fetched copyBack(const QString& copy, const QString& folder, StopRequest* stop,
                 const std::function<void(qint64, qint64)>& progress, int silenceLimitMs) {
    const QString named = QStringLiteral("le dossier %1").arg(shown(QFileInfo(copy).absolutePath()));
    const std::optional<std::optional<backuprecord::Record>> record =
        within<std::optional<backuprecord::Record>>(silenceLimitMs,
                                                    [copy] { return backuprecord::read(copy).record; });
    if (!record)
        return {QString(), QStringLiteral("%1 ne répond pas").arg(named)};
    if (!*record)
        return {QString(),
                QStringLiteral("la copie %1 n'a pas de fiche : elle ne peut pas être ramenée sur cet "
                               "ordinateur de façon sûre")
                    .arg(shown(copy))};
    const QString program = helperProgram();
    if (program.isEmpty())
        return {
            QString(),
            QStringLiteral("le programme gardebase-copy est introuvable parmi les fichiers de Gardebase")};
    const QString local =
        QDir(folder).filePath(QLatin1Char('.') + QFileInfo(copy).fileName() + QStringLiteral(".ramenee"));
    const Watched watched = watchedCopy(program, {(*record)->sha256, copy, local}, stop, silenceLimitMs,
                                        named, progress, (*record)->size);
    if (!watched.made) {
        provencopy::removeLeftovers(local);
        return {QString(), watched.reason};
    }
    return {local, QString()};
}

} // namespace secondplacecopy
