#pragma once
// Where the program's windows stand and what their title bars carry.
class QApplication;
class QFileDialog;
class QWidget;

// The window a modal dialog opened from `from` is parented to: the active
// modal dialog when there is one (a dialog opened from a dialog), else the
// active window of the program (a tool window that stays on top among
// them), else `from`'s window. Parented there, the dialog stands in front of
// the window it was opened from.
QWidget* ModalParent(QWidget* from);

// The window the program's tool windows are owned by: they stand over it and
// its documents (not over other programs' windows) and go with it. The frame
// names itself when made; null while there is none.
QWidget* ToolWindowOwner();
void SetToolWindowOwner(QWidget* frame);

// The program's icon for every window without one of its own (message
// boxes, the 3D windows), and dialogs without minimise and maximise buttons.
void InstallWindowFurniture(QApplication& app);
// The dialog's title bar as the program's dialogs have it: title and close
// button only. Windows of other kinds are left as they are.
void FitDialogFurniture(QWidget& window);
// The file dialog's details view widens its size, type and date columns to
// their texts as folders load (done for every file dialog shown).
void FitFileDialogColumns(QFileDialog& dialog);
