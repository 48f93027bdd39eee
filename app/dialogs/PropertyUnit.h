#pragma once
// "Свойства шахты": the mine's name, remark and central point, the dummy
// node's elevation, the file and its format, and which grid columns show.
#include "model/document/ColumnModel.h"

#include <QDialog>
#include <QPlainTextEdit>

#include <functional>

class IMessageService;
class IDocumentWindow;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class TIntSpinEdit;

struct TPropertyFormServices {
    IMessageService* Messages = nullptr;       // the program's boxes by default
    std::function<double()> PixelsPerMetre;    // of the 2D schema
    std::function<void()> RedrawSchema;        // the 2D schema window, when open
    std::function<void(int context)> ShowHelp;
};

// The remark refuses ' and ; (typed or pasted).
class TRemarkEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;
    static bool Refused(QChar c) { return c == u'\'' || c == u';'; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
};

class TPropertyForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 38;
    static constexpr int ButtonsHelpContext = 27;

    TPropertyForm(IDocumentWindow& document, TPropertyFormServices services, QWidget* parent = nullptr);
    ~TPropertyForm() override;

    QTabWidget* Pages() const { return m_pages; }
    QLineEdit* NameEdit() const { return m_name; }
    TRemarkEdit* RemarkEdit() const { return m_remark; }
    QLineEdit* FileEdit() const { return m_file; }
    QLineEdit* FormatEdit() const { return m_format; }
    TIntSpinEdit* CentralEdit(int axis) const { return m_central[axis - 1]; }
    TIntSpinEdit* DummyZEdit() const { return m_dummyZ; }
    QComboBox* ViewPageBox() const { return m_viewPage; }
    QListWidget* ColumnList(TColumnGroup group) const { return m_columns[int(group)]; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* HelpButton() const { return m_help; }

    // OK: checks the numbers, then writes everything; false after the
    // error box, with the dialog still open.
    bool Apply();

    void done(int result) override;

private:
    void FillColumnList(TColumnGroup group);
    void ShowNumberError(TIntSpinEdit* edit);

    IDocumentWindow& m_document;
    TPropertyFormServices m_services;
    QTabWidget* m_pages = nullptr;
    QLineEdit* m_name = nullptr;
    TRemarkEdit* m_remark = nullptr;
    QLineEdit* m_file = nullptr;
    QLineEdit* m_format = nullptr;
    TIntSpinEdit* m_central[3] = {};
    TIntSpinEdit* m_dummyZ = nullptr;
    QComboBox* m_viewPage = nullptr;
    QStackedWidget* m_viewStack = nullptr;
    QListWidget* m_columns[3] = {};
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
};

// Reads the grids' column widths back, shows the dialog; true on OK.
bool ShowMinePropertiesDialog(IDocumentWindow& document, QWidget* parent = nullptr,
                              TPropertyFormServices services = {});
