/*
 * Turns a backup's record into JSON and back, and judges a backup by comparing its present size
 * and SHA-256 with the recorded ones. write() and read() mirror each other: an optional part that
 * is not known is left out of the object and comes back empty, so it cannot be taken for a real
 * value. The verdictOf() overloads that take a file name both end in the one that takes a size and
 * a hash, where the state is chosen. setKeep() reads the record, changes one field and writes it
 * all again. Most failures travel as text, an empty string meaning success, and no state is kept
 * between calls.
 */
#include "ops/backuprecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>

#include <memory>

namespace backuprecord {

namespace {

// A record is a few hundred bytes per table: anything far larger is no record of ours, and is
// not read into memory.
constexpr qint64 LargestRecord = 4 * 1024 * 1024;

// A local date printed as ISO text carries no offset, so the offset is fixed first: 21:04 at one
// hour ahead of UTC gives "21:04:00.000+01:00", the same instant wherever it is read. An invalid
// date gives an empty string, which timeOf() turns back into an invalid date.
QString isoTime(const QDateTime& when) {
    return when.isValid() ? when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODateWithMs)
                          : QString();
}

// A value that is missing or is not a string gives an invalid date, not an error. verificationOf()
// refuses such a date; read() accepts it for the time the backup was made.
QDateTime timeOf(const QJsonValue& value) {
    return QDateTime::fromString(value.toString(), Qt::ISODate);
}

// Counts pass through double, which holds whole numbers exactly up to 2^53 (about 9 million
// billion).
QJsonObject rowsObject(const RowCounts& rows) {
    QJsonObject object;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        object.insert(it.key(), double(it.value()));
    return object;
}

// An entry that is not a number is skipped: its table is then absent from the map, which differs
// from a table counted at 0.
RowCounts rowsOf(const QJsonObject& object) {
    RowCounts rows;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (it.value().isDouble())
            rows.insert(it.key(), qint64(it.value().toDouble()));
    }
    return rows;
}

// The two verdict words are part of the stored layout, not display text: verificationOf() compares
// them exactly and drops the whole verification on any other word, so both functions must change
// together.
QJsonObject verificationObject(const Verification& verification) {
    QJsonObject object;
    object.insert(QStringLiteral("when"), isoTime(verification.when));
    object.insert(QStringLiteral("verdict"),
                  verification.good ? QStringLiteral("bonne") : QStringLiteral("mauvaise"));
    if (!verification.good)
        object.insert(QStringLiteral("reason"), verification.reason);
    QJsonObject tables;
    for (auto it = verification.tables.cbegin(); it != verification.tables.cend(); ++it) {
        QJsonObject table;
        // A side that was not counted (-1) is left out instead of being stored as a number. A
        // table with 12 rows written and no restored count is stored as {"written": 12}.
        if (it.value().written >= 0)
            table.insert(QStringLiteral("written"), double(it.value().written));
        if (it.value().restored >= 0)
            table.insert(QStringLiteral("restored"), double(it.value().restored));
        tables.insert(it.key(), table);
    }
    object.insert(QStringLiteral("tables"), tables);
    object.insert(QStringLiteral("online"), verification.online);
    object.insert(QStringLiteral("headerRead"), verification.headerRead);
    return object;
}

// None for a value that is missing, is not an object or is incomplete; the rest of the record is
// still used, and the backup then counts as not verified.
std::optional<Verification> verificationOf(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Verification verification;
    verification.when = timeOf(object.value(QStringLiteral("when")));
    const QString verdict = object.value(QStringLiteral("verdict")).toString();
    // A verification without a date or a verdict proves nothing.
    if (!verification.when.isValid() ||
        (verdict != QLatin1String("bonne") && verdict != QLatin1String("mauvaise")))
        return std::nullopt;
    verification.good = verdict == QLatin1String("bonne");
    verification.reason = object.value(QStringLiteral("reason")).toString();
    const QJsonObject tables = object.value(QStringLiteral("tables")).toObject();
    for (auto it = tables.constBegin(); it != tables.constEnd(); ++it) {
        const QJsonObject table = it.value().toObject();
        TableRows rows;
        // The default of -1 gives back the "not counted" mark for a side that was left out.
        rows.written = qint64(table.value(QStringLiteral("written")).toDouble(-1));
        rows.restored = qint64(table.value(QStringLiteral("restored")).toDouble(-1));
        verification.tables.insert(it.key(), rows);
    }
    // Missing flags read as false, so a record lacking them claims no check that it does not
    // state.
    verification.online = object.value(QStringLiteral("online")).toBool();
    verification.headerRead = object.value(QStringLiteral("headerRead")).toBool();
    return verification;
}

// The time is stored as the text of timeText() and read back by timeOf(), not as a JSON number,
// since a double is exact only up to 2^53.
QJsonObject databaseStateObject(const databasefingerprint::Fingerprint& state) {
    QJsonObject object;
    object.insert(QStringLiteral("size"), double(state.size));
    object.insert(QStringLiteral("modified"), databasefingerprint::timeText(state.modifiedNs));
    object.insert(QStringLiteral("sha256"), state.sha256);
    return object;
}

// A state that is not whole says nothing: the database then counts as changed.
std::optional<databasefingerprint::Fingerprint> databaseStateOf(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const QJsonValue size = object.value(QStringLiteral("size"));
    const std::optional<qint64> modified =
        databasefingerprint::timeOf(object.value(QStringLiteral("modified")).toString());
    const QString sha256 = object.value(QStringLiteral("sha256")).toString();
    // A missing state arrives here as an empty object and fails the size test. 64 is the length of
    // a SHA-256 in hex: 32 bytes, two digits each.
    if (!size.isDouble() || size.toDouble() < 0 || !modified || sha256.size() != 64)
        return std::nullopt;
    return databasefingerprint::Fingerprint{qint64(size.toDouble()), *modified, sha256.toLower()};
}

// QSaveFile writes to a temporary file that takes the name at commit(). The order of the tests
// matters: a failed open or a short write returns before commit(), the temporary file is dropped
// and the previous record stays.
QString writeBytes(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("impossible d'écrire la fiche %1 : %2").arg(path, file.errorString());
    return QString();
}

} // namespace

// A date read from a record has a fixed offset, so it is brought to the reader's own zone first:
// 20:04 UTC shows as 21:04 where local time is one hour ahead.
QString shownDate(const QDateTime& when) {
    return QLocale(QLocale::French).toString(when.toLocalTime(), QStringLiteral("dd/MM/yyyy 'à' HH:mm"));
}

// Merges two maps into one entry per table. operator[] creates a missing entry with both sides at
// -1, so a table found on one side stays visible: written {A: 3} and restored {A: 3, B: 1} give A
// 3/3 and B -1/1. Entries already in `tables` are not cleared.
void Verification::compare(const std::optional<RowCounts>& written, const RowCounts& restored) {
    if (written) {
        for (auto it = written->cbegin(); it != written->cend(); ++it)
            tables[it.key()].written = it.value();
    }
    for (auto it = restored.cbegin(); it != restored.cend(); ++it)
        tables[it.key()].restored = it.value();
}

QString notWrittenLine(const QString& problem) {
    return QStringLiteral("Attention : fiche de la sauvegarde non écrite (%1).").arg(problem);
}

QString recordPath(const QString& backupFile) {
    return backupFile + QStringLiteral(".json");
}

// Values are written as given; read() later accepts the record only with a numeric size and a
// SHA-256 of 64 characters. A new field must be added here and in read(), otherwise setKeep(),
// which rewrites the record from the struct, would drop it.
QString write(const QString& backupFile, const Record& record) {
    QJsonObject object;
    object.insert(QStringLiteral("recordVersion"), RecordVersion);
    object.insert(QStringLiteral("made"), isoTime(record.made));
    object.insert(QStringLiteral("database"), record.database);
    if (!record.way.isEmpty())
        object.insert(QStringLiteral("way"), record.way);
    object.insert(QStringLiteral("size"), double(record.size));
    object.insert(QStringLiteral("sha256"), record.sha256);
    object.insert(QStringLiteral("formatVersion"), double(record.formatVersion));
    if (!record.engineVersion.isEmpty())
        object.insert(QStringLiteral("engineVersion"), record.engineVersion);
    if (record.rows)
        object.insert(QStringLiteral("rows"), rowsObject(*record.rows));
    if (record.verification)
        object.insert(QStringLiteral("verification"), verificationObject(*record.verification));
    object.insert(QStringLiteral("keep"), record.keep);
    if (record.databaseState)
        object.insert(QStringLiteral("databaseState"), databaseStateObject(*record.databaseState));
    return writeBytes(recordPath(backupFile), QJsonDocument(object).toJson(QJsonDocument::Indented));
}

// Three outcomes: no file gives neither record nor problem, a file that cannot be used gives a
// problem without a record, and otherwise there is a record and no problem.
ReadResult read(const QString& backupFile) {
    const QString path = recordPath(backupFile);
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    const auto damaged = [&path](const QString& why) {
        return ReadResult{std::nullopt, QStringLiteral("fiche %1 illisible (%2) : la sauvegarde est traitée "
                                                       "comme jamais vérifiée.")
                                            .arg(path, why)};
    };
    // The size is tested before anything is loaded: above 4 194 304 bytes the file is refused
    // unread.
    if (!info.isFile() || info.size() > LargestRecord)
        return damaged(QStringLiteral("ce n'est pas une fiche de sauvegarde"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return damaged(file.errorString());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return damaged(QStringLiteral("contenu endommagé"));
    const QJsonObject object = document.object();
    const QString sha256 = object.value(QStringLiteral("sha256")).toString();
    const QJsonValue size = object.value(QStringLiteral("size"));
    // Without them the record cannot tell whether it is about the backup beside it.
    if (sha256.size() != 64 || !size.isDouble())
        return damaged(QStringLiteral("taille ou empreinte SHA-256 manquante"));
    Record record;
    // From here on nothing is fatal: a missing field gives an empty text, 0, false or none, and
    // the record still serves to recognise the backup's bytes.
    record.made = timeOf(object.value(QStringLiteral("made")));
    record.database = object.value(QStringLiteral("database")).toString();
    record.way = object.value(QStringLiteral("way")).toString();
    record.size = qint64(size.toDouble());
    // verdictOf() compares hashes as text, so the case is made uniform here, whatever the file
    // holds.
    record.sha256 = sha256.toLower();
    record.formatVersion = quint32(object.value(QStringLiteral("formatVersion")).toDouble());
    record.engineVersion = object.value(QStringLiteral("engineVersion")).toString();
    if (const QJsonValue rows = object.value(QStringLiteral("rows")); rows.isObject())
        record.rows = rowsOf(rows.toObject());
    record.verification = verificationOf(object.value(QStringLiteral("verification")));
    record.keep = object.value(QStringLiteral("keep")).toBool(false);
    record.databaseState = databaseStateOf(object.value(QStringLiteral("databaseState")));
    return {record, QString()};
}

// The bytes are copied as they are, without parsing, so fields this code does not know survive.
// The record describes content by size and hash, so it fits the other backup as long as both hold
// the same bytes.
QString copy(const QString& backupFile, const QString& otherBackupFile) {
    QFile source(recordPath(backupFile));
    // Without a source record, the other backup must not keep an earlier one, which would describe
    // different bytes.
    if (!source.exists())
        return remove(otherBackupFile)
                   ? QString()
                   : QStringLiteral("impossible de supprimer la fiche %1.").arg(recordPath(otherBackupFile));
    if (source.size() > LargestRecord || !source.open(QIODevice::ReadOnly))
        return QStringLiteral("impossible de lire la fiche %1.").arg(source.fileName());
    return writeBytes(recordPath(otherBackupFile), source.readAll());
}

// A record that is already absent counts as success.
bool remove(const QString& backupFile) {
    const QString path = recordPath(backupFile);
    return !QFileInfo::exists(path) || QFile::remove(path);
}

// The order of the tests is the rule: changed bytes come before any verification result, since
// that result was about other bytes. A record of 1000 bytes with a good verification, beside a
// file of 1200, gives Modified, not Verified.
Verdict verdictOf(const std::optional<Record>& record, qint64 size, const QString& sha256) {
    if (!record)
        return {State::NeverVerified, QStringLiteral("jamais vérifiée")};
    const bool verified = record->verification.has_value();
    // The size is compared first, so a caller that knows it differs may pass an empty hash.
    if (record->size != size || record->sha256 != sha256.toLower())
        return {State::Modified, verified ? QStringLiteral("modifiée depuis sa vérification")
                                          : QStringLiteral("modifiée depuis qu'elle a été faite")};
    if (!verified)
        return {State::NeverVerified, QStringLiteral("jamais vérifiée")};
    const QString when = shownDate(record->verification->when);
    if (!record->verification->good)
        return {State::FoundBad, QStringLiteral("ne se restaure pas (vérifiée le %1)").arg(when)};
    return {State::Verified, QStringLiteral("vérifiée le %1").arg(when)};
}

// The problem text of read() is dropped: an unreadable record is judged like a missing one.
Verdict verdictOf(const QString& backupFile, QString (*hash)(const QString&, QString*)) {
    return verdictOf(backupFile, read(backupFile).record, hash);
}

Verdict verdictOf(const QString& backupFile, const std::optional<Record>& record,
                  QString (*hash)(const QString&, QString*)) {
    // QFileInfo gives 0 for a file that is gone, so a record of 1000 bytes then gives Modified
    // without hashing.
    const qint64 size = QFileInfo(backupFile).size();
    // A size that differs says enough: the file is not hashed for nothing.
    if (!record || record->size != size)
        return verdictOf(record, size, QString());
    return verdictOf(record, size, hash(backupFile, nullptr));
}

// When there is no usable record, a new one is made whatever `keep` is, and it replaces an
// unreadable file.
QString setKeep(const QString& backupFile, bool keep) {
    std::optional<Record> record = read(backupFile).record;
    if (!record) {
        const QFileInfo backup(backupFile);
        if (!backup.isFile())
            return QStringLiteral("la sauvegarde %1 n'existe plus.")
                .arg(QDir::toNativeSeparators(backupFile));
        QString problem;
        Record made;
        // The file's last change stands in for the time it was made. Database, way and versions
        // stay at their "not known" values.
        made.made = backup.lastModified();
        made.size = backup.size();
        made.sha256 = sha256Meanwhile(backupFile, &problem);
        // Without a hash nothing is written: read() would refuse such a record.
        if (!problem.isEmpty())
            return problem;
        record = made;
    }
    record->keep = keep;
    return write(backupFile, *record);
}

} // namespace backuprecord
