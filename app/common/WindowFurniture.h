#pragma once
// Where the program's windows stand and what their title bars carry.
class QApplication;
class QWidget;

// The window a modal dialog opened from `from` is parented to: the active
// modal dialog when there is one (a dialog opened from a dialog), else the
// active window of the program (a tool window that stays on top among
// them), else `from`'s window. Parented there, the dialog stands in front of
// the window it was opened from.
QWidget* ModalParent(QWidget* from);

// The program's icon for every window without one of its own (message
// boxes, the 3D windows), and dialogs without minimise and maximise buttons.
void InstallWindowFurniture(QApplication& app);
// The dialog's title bar as the program's dialogs have it: title and close
// button only. Windows of other kinds are left as they are.
void FitDialogFurniture(QWidget& window);
