#pragma once
// "Пласты": the seams and the emergency-plan positions of a document's mine,
// each page a list to add to, rename, delete from and colour. Every change
// goes straight into the mine.
#include "editors/lists/ListDialogServices.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class IDocumentWindow;
class TCustomLayer;
class TMineObjectList;

class TEditLayersForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int SeamsHelpContext = 44;
    static constexpr int PositionsHelpContext = 200;
    static constexpr int RowHeight = 16;
    // Pixels kept free between a row's name and its colour box.
    static constexpr int NameGap = 4;

    TEditLayersForm(IDocumentWindow& document, TListDialogServices services = {}, QWidget* parent = nullptr);

    // 0 seams, 1 plan positions.
    void SetPage(int page);
    int Page() const;

    QTabWidget* Pages() const { return m_pages; }
    QListWidget* List() const { return m_list; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* RenameButton() const { return m_rename; }
    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* CloseButton() const { return m_close; }
    QPushButton* HelpButton() const { return m_help; }
    QLabel* ColorLabel() const { return m_colorLabel; }
    QPushButton* ColorButton() const { return m_color; }

    // The buttons' commands.
    void AddOrRename(bool rename);
    void DeleteItem();
    void ChooseColor();

    // The item of a list row on the active page; null when none.
    TCustomLayer* Item(int row) const;

private:
    TMineObjectList& ActiveList() const;
    void FillList();
    void UpdateButtons();
    // The working grid shows the seams' or positions' colours.
    unsigned ColouredGridChange() const;

    IDocumentWindow& m_document;
    TListDialogServices m_services;
    QTabWidget* m_pages = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_rename = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_help = nullptr;
    QLabel* m_colorLabel = nullptr;
    QPushButton* m_color = nullptr;
};

// The dialog on the page (0 seams, 1 plan positions), modally; its result.
int ShowLayersDialog(IDocumentWindow& document, int page, TListDialogServices services = {});
