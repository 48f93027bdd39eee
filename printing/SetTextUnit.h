#pragma once
// A small dialog that edits one multi-line text, for the title block's cells.
#include <QDialog>

#include <functional>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;

class TFormSetText : public QDialog {
    Q_OBJECT
public:
    explicit TFormSetText(QWidget* parent = nullptr);

    QGroupBox* GroupBox() const { return m_group; }
    QPlainTextEdit* Memo() const { return m_memo; }
    QPushButton* BtnOK() const { return m_ok; }
    QPushButton* BtnCancel() const { return m_cancel; }
    // The memo's lines joined by CR LF.
    QString Text() const;

    // Asked on OK; a false answer keeps the dialog open.
    std::function<bool(const QString& text)> AcceptText;

    void accept() override;

private:
    QGroupBox* m_group;
    QPlainTextEdit* m_memo;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

// On OK the memo's text is put into Text; Cancel leaves it as it was.
// AcceptText, when given, may refuse the text on OK.
int EditTextDialog(const QString& caption, const QString& groupCaption, QString& text,
                   QWidget* parent = nullptr, std::function<bool(const QString& text)> acceptText = {});
