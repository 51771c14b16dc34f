#pragma once

class QProcess;

// Keeps a console child from opening a window of its own (Windows); nothing elsewhere.
void HideChildWindow(QProcess& process);
