#pragma once
// Where the composer's file dialogs start: in the folder the program was started from,
// and after the user chose a file in one of them, in that file's folder, for the rest of
// the run. So Open, the save dialogs and the save wizard follow the user from folder to
// folder instead of starting in the home folder every time.

#include <QString>

/// The folder the next file dialog starts in.
QString FileDialogFolder();
/// Remembers the folder of a file the user chose; an empty path changes nothing.
void RememberFileDialogFolder(const QString& chosen_file);
