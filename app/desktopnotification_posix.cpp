// The desktop's notification service (org.freedesktop.Notifications) on the session bus, as
// every Linux desktop provides it.
#include "app/desktopnotification.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QTimer>

#include <optional>

namespace desktopnotification {

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
// The action that a click on the notification itself invokes.
const QString DefaultAction = QStringLiteral("default");
// A service that takes longer than this to answer is not there.
constexpr int CallTimeoutMs = 25 * 1000;

// What the service says of its notifications, kept from before the call: it may send it as soon
// as the notification is shown, before its number is known here.
class Answers : public QObject {
    Q_OBJECT

public:
    struct Answer {
        uint id;
        Outcome outcome;
    };
    QList<Answer> received;

signals:
    void arrived();

public slots:
    void actionInvoked(uint id, const QString& action) {
        if (action == DefaultAction) {
            received.append({id, Outcome::Clicked});
            emit arrived();
        }
    }
    void closed(uint id, uint /*reason*/) {
        received.append({id, Outcome::Closed});
        emit arrived();
    }
};

std::optional<Outcome> answerFor(const Answers& answers, uint id) {
    for (const Answers::Answer& answer : answers.received) {
        if (answer.id == id)
            return answer.outcome;
    }
    return std::nullopt;
}

} // namespace

std::unique_ptr<QCoreApplication> commandLineApplication(int& argc, char** argv, bool) {
    return std::make_unique<QCoreApplication>(argc, argv);
}

Outcome show(const Notification& notification, const std::function<void(const QString&)>& print,
             const QString& program, int waitMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        print(QStringLiteral("Pas de notification : aucune session de bureau n'est ouverte (pas de bus de "
                             "session D-Bus)."));
        return Outcome::NotShown;
    }
    Answers answers;
    bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), &answers,
                SLOT(actionInvoked(uint, QString)));
    bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), &answers,
                SLOT(closed(uint, uint)));

    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("fr.gardebase.Gardebase")},
                            {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
    call << QStringLiteral("Gardebase") << uint(0) << QStringLiteral("gardebase") << notification.title
         << notification.body << QStringList{DefaultAction, QStringLiteral("Ouvrir Gardebase")} << hints
         << int(-1);
    // Answered through the event loop, which also carries the service's signals.
    QDBusPendingReply<uint> reply = bus.asyncCall(call, CallTimeoutMs);
    QDBusPendingCallWatcher watcher(reply);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    if (!reply.isFinished())
        loop.exec();
    if (reply.isError()) {
        print(
            QStringLiteral("Pas de notification : aucun service de notifications ne répond sur le bureau."));
        return Outcome::NotShown;
    }
    const uint id = reply.value();

    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&answers, &Answers::arrived, &loop, [&] {
        if (answerFor(answers, id))
            loop.quit();
    });
    if (!answerFor(answers, id)) {
        limit.start(waitMs);
        loop.exec();
    }
    const Outcome outcome = answerFor(answers, id).value_or(Outcome::NoAnswer);
    if (outcome == Outcome::Clicked)
        openProgram(program, print);
    return outcome;
}

} // namespace desktopnotification

#include "desktopnotification_posix.moc"
