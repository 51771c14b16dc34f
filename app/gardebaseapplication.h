#pragma once

#include <QApplication>

// The application object. An error that escapes an event handler is shown to the user
// (its text, as an error message) instead of ending the program; the event loop goes on.
class GardebaseApplication : public QApplication {
    Q_OBJECT

public:
    GardebaseApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows the text of an error that reached the event loop.
void ShowEscapedError(const QString& text);
