#pragma once

class QProcess;

// What differs between systems in running a child tool.

// Keeps a console child from opening a window of its own (Windows); nothing elsewhere.
void HideChildWindow(QProcess& process);

// Whether the child that has ended was stopped by a crash rather than ending by itself.
bool ChildCrashed(const QProcess& process);
