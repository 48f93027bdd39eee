#pragma once
// A general three-choice dialog of the schema's commands: its own caption,
// group caption and choice texts.
#include <QDialog>
#include <QString>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

class TFormSelect : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 98;

    explicit TFormSelect(QWidget* parent = nullptr);

    // Caption, group caption and the three choices (indexes 0, 1, 2).
    void Setup(const QString& caption, const QString& groupCaption, bool showCancel, const QString& text0,
               const QString& text1, const QString& text2);
    // The marked choice, -1 when none.
    int ItemIndex() const;
    void SetItemIndex(int index);

    QGroupBox* RG() const { return m_group; }
    QRadioButton* Item(int index) const { return m_items[index]; }
    QPushButton* BtnOK() const { return m_ok; }
    QPushButton* BtnCancel() const { return m_cancel; }

    // The close box and Esc end with Cancel, as the Cancel button does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateOk();
    void PlaceButtons();

    QGroupBox* m_group = nullptr;
    QButtonGroup* m_buttons = nullptr;
    QRadioButton* m_items[3] = {};
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QWidget* m_buttonRow = nullptr;
};

// Shows the dialog modally; Index receives the marked choice (-1 when none)
// whatever the result. Returns the modal result (mrOk, mrCancel).
int ExecuteSelectForm(int& index, const QString& caption, const QString& groupCaption, bool showCancel,
                      const QString& text0, const QString& text1, const QString& text2,
                      QWidget* parent = nullptr);
