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

// The name of the program's menu entry, without ".desktop". On X11 the window's class
// (WM_CLASS, the program's file name) is matched to the entry by its StartupWMClass.
inline constexpr const char* DesktopFileName = "fr.gardebase.Gardebase";

// Shows the text of an error that reached the event loop.
void ShowEscapedError(const QString& text);
