/*
 * Proves a backup in stages, each able to end the run: the file and its header, the writer lock,
 * the SHA-256 against the record, then a test restore. Refusals come before run.begin; after it,
 * each exit goes through run.finish. The verdict is written into the backup's record at two
 * points, on a checksum mismatch and after the test restore.
 */
#include "ops/verifyfilejob.h"

#include "localdb/backupheader.h"
#include "localdb/stoprequest.h"
#include "ops/backupnames.h"
#include "ops/backuprecord.h"
#include "ops/backupverification.h"
#include "ops/backupwriterlock.h"
#include "ops/operationrun.h"
#include "ops/outcomeline.h"
#include "text/trimmedtext.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

// The record to write after this verification: the backup's own, or, for a backup that has
// none, what its header and its bytes say of it.
backuprecord::Record recordToWrite(const std::optional<backuprecord::Record>& found, const QString& backup,
                                   const backupheader::BackupHeader& header, const QString& sha256) {
    // Kept whole, with its old size and SHA-256 even when the file's bytes now differ, so that a
    // later run finds the same mismatch again.
    if (found)
        return *found;
    backuprecord::Record record;
    // The file's last modification stands in for the date of the backup. The row counts stay
    // unset, as the header and the bytes give none.
    record.made = QFileInfo(backup).lastModified();
    record.database = header.databaseName;
    record.size = QFileInfo(backup).size();
    record.sha256 = sha256;
    record.formatVersion = header.formatVersion;
    return record;
}

} // namespace

OperationResult VerifyFileJob::run(OperationReport& report) const {
    const QString backup = QDir::toNativeSeparators(
        QFileInfo(backupnames::absoluteName(TrimmedText(backupFile))).absoluteFilePath());
    // Its failures are a restore's: the test restore's words are read as such.
    OperationRun run(report, failurereason::Operation::Restore, QString(), backup, backup);
    run.beVerification();
    const QFileInfo info(backup);
    if (!info.isFile())
        return run.refuse(QStringLiteral("Le fichier de sauvegarde %1 est introuvable.").arg(backup));
    const std::optional<backupheader::BackupHeader> header = backupheader::readBackupHeader(backup);
    if (!header) {
        return run.refuse(
            QStringLiteral("Le fichier %1 n'est pas une sauvegarde de base de données.").arg(backup));
    }

    run.begin();
    // A backup replacing this file meanwhile would make the record speak of other bytes.
    const BackupWriterLock writer(backup);
    // The lock lives until run returns, so it covers the hashing, the test restore and the writing
    // of the record.
    if (!writer.refusal().isEmpty()) {
        run.error(writer.refusal());
        return run.finish(false);
    }
    // A problem with the record is only a warning: the run goes on with whatever record was read,
    // or with none.
    const backuprecord::ReadResult read = backuprecord::read(backup);
    if (!read.problem.isEmpty())
        run.line(QStringLiteral("Attention : ") + read.problem);
    const auto failed = [&](const QString& problem) {
        run.line(problem);
        run.noteError(problem);
        return run.finish(false);
    };

    run.line(QStringLiteral("Calcul de l'empreinte SHA-256..."));
    QString readProblem;
    const QString sha256 = backuprecord::sha256Meanwhile(backup, &readProblem);
    // An empty hash means the file could not be read through. That says nothing of the backup's
    // contents, so no verdict is recorded.
    if (sha256.isEmpty())
        return failed(readProblem);
    backuprecord::Record record = recordToWrite(read.record, backup, *header, sha256);
    backuprecord::Verification verification;
    verification.when = QDateTime::currentDateTime();
    // An empty problem means a good backup. A record that cannot be written is only logged: the
    // result of the run still tells what the verification found.
    const auto recordVerdict = [&](const QString& problem) {
        verification.good = problem.isEmpty();
        verification.reason = problem;
        record.verification = verification;
        if (const QString notWritten = backuprecord::write(backup, record); !notWritten.isEmpty())
            run.line(backuprecord::notWrittenLine(notWritten));
    };

    // Either difference is enough: a file that kept its size but had one byte changed fails on the
    // hash alone.
    if (read.record && (read.record->size != info.size() || read.record->sha256 != sha256)) {
        // The record keeps the bytes it was made for: only its verification says what was found.
        const QString made =
            read.record->made.isValid() ? backuprecord::shownDate(read.record->made) : QStringLiteral("?");
        const QString problem =
            QStringLiteral(
                "La sauvegarde a été modifiée depuis qu'elle a été faite (le %1) : sa taille ou son "
                "empreinte SHA-256 n'est plus celle de sa fiche.")
                .arg(made);
        recordVerdict(problem);
        return failed(problem);
    }
    run.line(read.record
                 ? QStringLiteral("Empreinte SHA-256 conforme à la fiche.")
                 : QStringLiteral("Aucune fiche : la sauvegarde n'est vérifiée que par une restauration "
                                  "à l'essai."));

    run.line(QStringLiteral("Vérification de la sauvegarde..."));
    // Empty both without a record and with a record that counted no rows; the report is then told
    // 0 tables to expect.
    const std::optional<backuprecord::RowCounts> expected = read.record ? read.record->rows : std::nullopt;
    report.verificationBegins(expected ? int(expected->size()) : 0);
    backupverification::Findings findings;
    const QString problem = backupverification::verify(
        backup, expected, run.stop(), [&report](const QString& line) { report.progressLine(line); },
        &findings);
    // Must come before the verdict is recorded: a stopped restore proves nothing either way, and
    // the record has to stay as it was.
    if (run.stopped()) {
        run.line(QString::fromUtf8(outcomeline::StoppedByUser));
        return run.finish(false);
    }
    verification.online = findings.online;
    // Can only be false for a record that already existed: one made by recordToWrite took its
    // version from this same header.
    verification.headerRead = record.formatVersion == header->formatVersion;
    verification.compare(expected, findings.restored);
    // Its first paragraph: the last line the restore received is for the log, not the reason.
    const QString reason = problem.section(QStringLiteral("\r\n\r\n"), 0, 0).simplified();
    // An empty problem gives an empty reason, hence a good verdict. For a problem "A", a blank
    // line, then "B", the record keeps "A" while the log below gets both.
    recordVerdict(reason);
    if (!problem.isEmpty()) {
        run.lines(problem.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
        run.noteError(reason);
        return run.finish(false);
    }
    run.line(QStringLiteral("Sauvegarde vérifiée."));
    return run.finish(true);
}
