#pragma once

#include <QDateTime>
#include <QLabel>
#include <QTimer>

#include <functional>
#include <optional>

// What the window says about the backup file named in its field.
struct LastBackupNotice {
    QString text;
    // No backup younger than the warning age: the text says so and stands out.
    bool warning = false;
};

// The notice for a backup written at `written` (none: there is no such file), read at `now`.
// warningDays of 0 or less never warns about the age. `unchangedSince`: when an automatic run
// last found the database still as this backup holds it; an old backup of a database that has
// not changed since is no reason for alarm.
LastBackupNotice describeLastBackup(const std::optional<QDateTime>& written, const QDateTime& now,
                                    int warningDays, const QDateTime& unchangedSince = QDateTime());

// The notice for the name typed in the backup field: nothing for an empty name, what cannot be
// known for a file on a server; a date only for a file that begins as a backup does (from its
// modification time), otherwise what the file is.
LastBackupNotice lastBackupNoticeFor(const QString& backupName, const QDateTime& now, int warningDays);

// The line about the copy off this computer: none chosen yet, none made, or how old the last
// proven copy is (placeName: "le disque « SAUVEGARDES »"); past warningDays it stands out.
LastBackupNotice describeLastCopy(bool placeChosen, const QString& placeName,
                                  const std::optional<QDateTime>& copied, const QDateTime& now,
                                  int warningDays);

// Shows notice on label: its text, in bold and a readable red when it warns.
void showNotice(QLabel& label, const LastBackupNotice& notice);

// The line under the backup field: when the backup was written and how long ago. The field it
// describes gets the same text as its accessible description, so that a screen reader reads it
// with the field.
class TLastBackupLabel : public QLabel {
    Q_OBJECT

public:
    explicit TLastBackupLabel(QWidget* describedField, QWidget* parent = nullptr);

    bool warning() const { return m_notice.warning; }

    // Tests set the clock; an empty function puts back the real one.
    static void setClockForTesting(const std::function<QDateTime()>& clock);

public slots:
    void showFor(const QString& backupName);
    // The same file again: after an operation, and every minute for the age.
    void refresh();

private:
    QWidget* m_describedField;
    QString m_backupName;
    LastBackupNotice m_notice;
    QTimer m_minuteTimer;
};
