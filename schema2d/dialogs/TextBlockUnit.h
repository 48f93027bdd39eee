#pragma once
// "Текстовый блок": edits a copy of one text block of the schema (text,
// angle, fill, frame and font) and writes it back to the block on OK only.
#include <QDialog>
#include <QLineEdit>
#include <QPoint>

#include <memory>
#include <optional>

class IMessageService;
class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TCanvas;
class TTextBlock2D;

// Takes digits, the minus sign, the decimal separator, Backspace and Enter;
// other characters typed are dropped.
class TAngleEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    static bool Accepts(QChar c);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class TEditTextBlockForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int SwatchMargin = 2;
    static constexpr int SizeList[14] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 18, 20};

    // messages: the program's boxes when null. The block is measured on
    // canvas (the schema's) when given.
    explicit TEditTextBlockForm(TTextBlock2D& block, IMessageService* messages = nullptr,
                                QWidget* parent = nullptr, TCanvas* canvas = nullptr);
    ~TEditTextBlockForm() override;

    // The working copy the controls edit.
    const TTextBlock2D& Copy() const { return *m_copy; }
    TTextBlock2D& Copy() { return *m_copy; }

    QPlainTextEdit* TextMemo() const { return m_text; }
    TAngleEdit* AngleEdit() const { return m_angle; }
    QToolButton* BackColorButton() const { return m_backColor; }
    QCheckBox* BackCheck() const { return m_back; }
    QToolButton* FrameColorButton() const { return m_frameColor; }
    QCheckBox* FrameCheck() const { return m_frame; }
    QToolButton* FontColorButton() const { return m_fontColor; }
    QComboBox* SizeBox() const { return m_size; }
    QCheckBox* BoldCheck() const { return m_bold; }
    QCheckBox* ItalicCheck() const { return m_italic; }
    QCheckBox* UnderlineCheck() const { return m_underline; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* ResetButton() const { return m_reset; }

    // The controls from the copy.
    void FillControls();
    // OK: checks the fields (a box and the focus on the field when one is
    // wrong, false); else writes the copy and the block from it, true.
    bool Apply();

    // Top-left of a dialog of this size asked for at a point, moved left
    // and up (never past the left and top) to stay inside the work area.
    static QPoint Placement(const QPoint& requested, const QSize& size, const QRect& workArea);

    // Where the dialog goes when shown: its top-left at the screen point,
    // kept inside the work area of the screen there.
    void PlaceAt(const QPoint& screenPoint);

    // The close box and Esc end with Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Place();
    void ChooseColor(QToolButton* button, int which);
    void PaintSwatches();
    void Refuse(QWidget* field, const QString& text);

    TTextBlock2D& m_block;
    TCanvas* m_canvas = nullptr;
    std::optional<QPoint> m_placeAt;
    std::unique_ptr<TTextBlock2D> m_copy;
    IMessageService* m_messages = nullptr;
    QPlainTextEdit* m_text = nullptr;
    TAngleEdit* m_angle = nullptr;
    QToolButton* m_backColor = nullptr;
    QCheckBox* m_back = nullptr;
    QToolButton* m_frameColor = nullptr;
    QCheckBox* m_frame = nullptr;
    QToolButton* m_fontColor = nullptr;
    QComboBox* m_size = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_italic = nullptr;
    QCheckBox* m_underline = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_reset = nullptr;
};

// Shows the editor modally at the screen point (kept inside the work area of
// the screen there); on OK the block takes the edited values. Returns the
// modal result (mrOk, mrCancel). The block is measured on canvas when given.
int EditTextBlock(const QPoint& screenPoint, TTextBlock2D& block, QWidget* parent = nullptr,
                  IMessageService* messages = nullptr, TCanvas* canvas = nullptr);
