#pragma once

#include <QString>

#include <functional>

// The small "please wait" window shown above the others during a long piece of work.
// Code without windows reaches it through the two slots.
void ShowWorking(const QString& text, bool cancelButton = false);
void HideWorking();

using ShowWorkingProc = std::function<void(const QString& text, bool cancelButton)>;
using HideWorkingProc = std::function<void()>;

extern ShowWorkingProc ShowWorkingHandler;
extern HideWorkingProc HideWorkingHandler;

// True once the window's cancel button was pressed. Neither showing nor hiding the window
// clears it: the work that offers the button clears it when it starts.
bool WorkingCancelRequested();
void ClearWorkingCancelRequest();
