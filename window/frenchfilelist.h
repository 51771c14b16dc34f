#pragma once

class QFileDialog;

// The file list of a Qt file dialog formats sizes and dates in the language of the session,
// not in the program's: this shows them in French ("3,00 Mio", "17/12/2026 09:30"), like the
// rest of the dialog.
void ShowFileListInFrench(QFileDialog& dialog);
