#pragma once
// "Редактор цветов": the diameters of a document's fire-fighting pipes, each
// with its drawing colour and the number of its laid pipes, and another
// colour for a diameter, which recolours all of its pipes.
#include "editors/lists/ListDialogServices.h"

#include <QDialog>
#include <QSize>

class QListView;
class QPushButton;
class IDocumentWindow;
class TDiamColorListModel;

class TfrmEditDiamColors : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 61;
    static constexpr int RowHeight = 20;
    static constexpr QSize GlyphSize{24, 16};

    TfrmEditDiamColors(IDocumentWindow& document, TListDialogServices services = {},
                       QWidget* parent = nullptr);

    QListView* List() const { return m_list; }
    QPushButton* ColorButton() const { return m_color; }
    QPushButton* CloseButton() const { return m_close; }
    QPushButton* HelpButton() const { return m_help; }
    int CurrentIndex() const;

    // "&Цвет" on the selected diameter.
    void ChooseColor();

    void done(int result) override;

private:
    void SelectionChanged();

    IDocumentWindow& m_document;
    TListDialogServices m_services;
    TDiamColorListModel* m_model = nullptr;
    QListView* m_list = nullptr;
    QPushButton* m_color = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_help = nullptr;
};

// The dialog on the document's diameters, modally, where it was last closed
// in this run (centred the first time); its result. Throws std::runtime_error
// "Отсутствуют данные по трубам" when the mine has no diameter: callers let
// the application's error box show it (or catch it themselves).
int ShowDiamColorsDialog(IDocumentWindow& document, TListDialogServices services = {});
