/*
 * Shows how old the last copy off this computer is. Each refresh reads the saved place and copy
 * date again, has describeLastCopy() word them and showNotice() display them, so the label needs
 * no input from its owner.
 */
#include "window/lastcopylabel.h"

#include "ops/secondplacesettings.h"
#include "settings/backupwarning.h"
#include "window/lastbackuplabel.h"

TLastCopyLabel::TLastCopyLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    m_minuteTimer.setInterval(60 * 1000);
    connect(&m_minuteTimer, &QTimer::timeout, this, &TLastCopyLabel::refresh);
    m_minuteTimer.start();
    // The settings hold all that is needed, so the line is right from the start instead of after a
    // minute.
    refresh();
}

void TLastCopyLabel::refresh() {
    const secondplace::Place place = secondplacesettings::saved();
    const QDateTime copied = secondplacesettings::lastGoodCopy();
    const LastBackupNotice notice =
        describeLastCopy(place.wanted(), secondplace::shownPlace(place),
                         copied.isValid() ? std::optional<QDateTime>(copied) : std::nullopt,
                         QDateTime::currentDateTime(), BackupWarningDays());
    m_warning = notice.warning;
    showNotice(*this, notice);
    setAccessibleName(notice.text);
}
