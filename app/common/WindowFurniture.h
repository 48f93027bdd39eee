#pragma once
// Where the program's windows stand and what their title bars carry.
class QApplication;
class QString;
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
// button only; a dialog the user may resize opens wide enough for its
// caption (one of a fixed size sees to that itself). Windows of other kinds
// are left as they are.
void FitDialogFurniture(QWidget& window);
// The width a window needs for its caption to read whole in the title bar
// of a window manager: the caption in the wider of the program's bold font
// and the desktop's bold sans, and room for three title-bar buttons on
// either side (a manager that centres the caption keeps it as far from the
// left edge as its buttons take on the right).
int CaptionRoomWidth(const QWidget& window);

// A modal dialog, or a window marked as having only a system menu, whose
// flags ask for neither minimise nor maximise asks the window manager in the
// terms the manager reads; done for every window as it is shown.
void AskManagerForNoMinimise(QWidget& window);
void MarkSystemMenuOnly(QWidget& window);
// The name the running X window manager gives itself; empty off X.
QString WindowManagerName();
// A modal dialog minimised, or a window under it: the dialog and the
// windows it stands over come back and the dialog is active again (done
// for every window the manager minimises).
void RestoreUnderModal();

// The file dialog's details view widens its size, type and date columns to
// their texts as folders load (done for every file dialog shown).
void FitFileDialogColumns(QFileDialog& dialog);
