#pragma once
// The read-only fields of the properties windows: an edit in the window
// colour while it shows a value, in the button face while it stands empty.
#include <QString>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QWidget;

QLineEdit* ReadOnlyEdit(QWidget* parent);
// A checked or unchecked box the user cannot change.
QCheckBox* PictureBox(QWidget* parent, const QString& text = QString());
void SetField(QLineEdit* edit, const QString& text, bool filled);
// True when the edit shows the button face.
bool FieldIsEmptyFace(const QLineEdit* edit);
// The list scrolls sideways as far as its widest line plus 4 pixels.
void FitScrollExtent(QListWidget* list);
