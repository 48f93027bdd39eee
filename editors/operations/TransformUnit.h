#pragma once
// "Трансформация": collects what to do with the nodes of a document (move
// and scale, rotate, swap the axes) and over which of them; the model's
// NodeTransform does it.
#include "model/operations/NodeTransform.h"

#include <QAbstractSpinBox>
#include <QDialog>
#include <QLineEdit>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class IDocumentWindow;

// A number edit: digits, "-", the decimal separator and Backspace; Left()
// when the focus moves on to another control of the dialog.
class TTransNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

Q_SIGNALS:
    void Left();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// The angle edit with its up-down button; Up and Down step too. Stepped()
// gives +1 or -1 and whether Ctrl was held.
class TTransAngleEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TTransAngleEdit(QWidget* parent = nullptr);
    QLineEdit* Edit() const { return lineEdit(); }
    void stepBy(int steps) override;

Q_SIGNALS:
    void Stepped(int direction, bool fine);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString&) const override { }
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    Qt::KeyboardModifiers m_modifiers;
};

// The round dial: the angle as a sector from the top, counter-clockwise
// positive, its value in the middle; a red "?" while the typed angle is not
// a number. Dragging with the left button sets the angle.
class TTransDial : public QWidget {
    Q_OBJECT
public:
    static constexpr int Margin = 5; // of the circle inside the box
    static constexpr int InnerInset = 30; // of the inner circle inside that
    static constexpr unsigned SectorColor = 0xDCB478; // 0x00BBGGRR

    explicit TTransDial(QWidget* parent = nullptr);
    void SetAngle(double degrees, bool valid);
    double Angle() const { return m_degrees; }
    bool Valid() const { return m_valid; }
    bool Dragging() const { return m_dragging; }
    QSize sizeHint() const override { return {140, 140}; }

Q_SIGNALS:
    // Degrees, already snapped when Ctrl was held.
    void Dragged(double degrees);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void DragTo(const QPointF& at, Qt::KeyboardModifiers modifiers);

    double m_degrees = 0;
    bool m_valid = true;
    bool m_dragging = false;
};

class TTransForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 20;
    enum { MoveScalePage, RotatePage, SwapPage };

    explicit TTransForm(IDocumentWindow& document, QWidget* parent = nullptr);

    // What the run does; valid after OK.
    const TTransformParams& Params() const { return m_params; }
    bool WholeMine() const;

    // OK: reads the numbers of the active page; false after the error box,
    // with the focus in the offending edit and the dialog still open.
    bool ReadParams();

    QRadioButton* WholeMineButton() const { return m_whole; }
    QRadioButton* SelectedButton() const { return m_selected; }
    QLabel* CountLabel() const { return m_count; }
    QCheckBox* SchemaOnlyBox() const { return m_schemaOnly; }
    QTabWidget* Pages() const { return m_pages; }
    QCheckBox* ScaleBox() const { return m_scaleBox; }
    QCheckBox* ShiftBox() const { return m_shiftBox; }
    TTransNumberEdit* ScaleEdit(int axis) const { return m_scale[axis]; }
    TTransNumberEdit* ShiftEdit(int axis) const { return m_shift[axis]; }
    TTransAngleEdit* AngleEdit() const { return m_angle; }
    TTransDial* Dial() const { return m_dial; }
    TTransNumberEdit* CentreEdit(int axis) const { return m_centre[axis]; }
    QPushButton* CentreButton() const { return m_centreButton; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    // How often the angle edit's own change handling ran (typing, steps).
    int AngleTextChanges() const { return m_angleTextChanges; }

    void done(int result) override;

private:
    void UpdateCount();
    void UpdateEnabling();
    void AngleTextChanged(const QString& text);
    void StepAngle(int direction, bool fine);
    void DialDragged(double degrees);
    void CheckCentre(TTransNumberEdit* edit);
    void ShowNumberError(QWidget* edit);
    double ReadNumber(QLineEdit* edit);

    IDocumentWindow& m_document;
    TTransformParams m_params;
    double m_degrees = 0;
    bool m_angleValid = true;
    bool m_settingAngleText = false;
    int m_angleTextChanges = 0;

    QRadioButton* m_whole = nullptr;
    QRadioButton* m_selected = nullptr;
    QLabel* m_count = nullptr;
    QCheckBox* m_schemaOnly = nullptr;
    QTabWidget* m_pages = nullptr;
    QCheckBox* m_scaleBox = nullptr;
    QCheckBox* m_shiftBox = nullptr;
    TTransNumberEdit* m_scale[3] = {};
    TTransNumberEdit* m_shift[3] = {};
    TTransAngleEdit* m_angle = nullptr;
    TTransDial* m_dial = nullptr;
    TTransNumberEdit* m_centre[2] = {};
    QPushButton* m_centreButton = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
};

// Transforms the nodes the area names and shows the result: the grids
// repaint once, the document is modified, the schema and 3D views redraw.
// False when there was no node to transform (nothing changes then).
bool ApplyTransform(IDocumentWindow& document, bool wholeMine, const TTransformParams& params);
// The dialog, then the run; true on OK.
bool ShowTransformDialog(IDocumentWindow& document);
