/*
 * Checks that an exception thrown while an event is handled ends up as one error message and that
 * delivery then carries on, and that the application's desktop file name matches a packaged menu
 * entry. The tests go through the GardebaseApplication built in main: sendEvent hands each event
 * to the application object's notify, which calls the receiver, while a MessageRecorder collects
 * what would be shown.
 */
#include "app/gardebaseapplication.h"
#include "driver/iberror.h"
#include "tests/support/messagerecorder.h"

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

#include <functional>
#include <stdexcept>

namespace {

// An object whose event handling fails the way the test asks.
class Failing : public QObject {
public:
    std::function<void()> fail;
    int handled = 0;

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        // Counted before fail runs, since a throw skips the rest: the failing event and the next
        // one together give 2.
        ++handled;
        if (fail)
            fail();
        return true;
    }
};

} // namespace

class TestGardebaseApplication : public QObject {
    Q_OBJECT

private slots:
    void escapedErrorIsShownAndTheProgramGoesOn_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("driver error")
            << 0 << QStringLiteral("I/O error during \"open\" operation for file \"x\"");
        QTest::newRow("other error") << 1 << QStringLiteral("écriture impossible");
        QTest::newRow("error without text") << 2 << QStringLiteral("Erreur inattendue.");
    }
    void escapedErrorIsShownAndTheProgramGoesOn() {
        QFETCH(int, kind);
        QFETCH(QString, text);

        MessageRecorder messages;
        Failing receiver;
        receiver.fail = [kind, text] {
            if (kind == 0)
                throw EIBInterBaseError(text, {335544344}, -902);
            if (kind == 1)
                throw std::runtime_error(text.toStdString());
            // An int is no std::exception and carries no text, so the fixed French sentence of the
            // third row is expected.
            throw 42;
        };
        QEvent first(QEvent::User);
        QCoreApplication::sendEvent(&receiver, &first);
        // A failed QCOMPARE returns from the test, so last() is read only once a message exists.
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().text, text);
        QCOMPARE(messages.last().kind, MessageKind::Error);
        QCOMPARE(messages.last().buttons, buttons({Cancel}));
        QCOMPARE(messages.last().style, BoldText);

        // Events keep being delivered.
        receiver.fail = nullptr;
        QEvent second(QEvent::User);
        QCoreApplication::sendEvent(&receiver, &second);
        QCOMPARE(receiver.handled, 2);
        QCOMPARE(messages.count(), 1);
    }

    // The running program names its menu entry, which exists under that name and names the
    // window class the program's windows carry on X11.
    void runningProgramNamesItsMenuEntry() {
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("fr.gardebase.Gardebase"));
        // The macro must expand to a string literal, as it is joined to the path at compile time;
        // %1 then gives fr.gardebase.Gardebase.desktop.
        QFile entry(QStringLiteral(GARDEBASE_SOURCE_DIR "/packaging/linux/%1.desktop")
                        .arg(QGuiApplication::desktopFileName()));
        QVERIFY2(entry.open(QIODevice::ReadOnly), qPrintable(entry.fileName()));
        const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
        // Matches a whole line: a trailing space or carriage return in the entry would fail.
        QVERIFY(lines.contains(QStringLiteral("StartupWMClass=Gardebase")));
    }
};

int main(int argc, char* argv[]) {
    // Built before the tests run, because sendEvent and desktopFileName depend on it; no event
    // loop is started here.
    GardebaseApplication application(argc, argv);
    TestGardebaseApplication test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_gardebaseapplication.moc"
