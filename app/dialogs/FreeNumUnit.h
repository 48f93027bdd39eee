#pragma once
// The free-number chooser: the numbers no node, working or device uses yet,
// as single numbers or ranges, offered in a small popup or picked at once.
#include "model/mine/FreeNumberList.h"

#include <QDialog>
#include <QPoint>
#include <QString>

#include <vector>

class QListView;
class QPushButton;
class TMine;

class TFreeNumListModel;

// The borderless popup: the list and "&Вставить" / "О&тмена".
class TFreeNumForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 57;

    explicit TFreeNumForm(QWidget* parent = nullptr);
    ~TFreeNumForm() override;

    void SetEntries(std::vector<TFreeNumEntry> entries);
    const std::vector<TFreeNumEntry>& Entries() const;
    // The number chosen; -1 when cancelled or when the chosen entry is
    // below 1.
    int Chosen() const { return m_chosen; }

    QListView* FreeNumBox() const { return m_box; }
    QPushButton* InsertButton() const { return m_insert; }
    QPushButton* CancelButton() const { return m_cancel; }
    int SelectedIndex() const;

    // Top-left at the point, moved left and up to stay on that screen.
    void PlaceAt(const QPoint& screenPoint);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Pick();

    TFreeNumListModel* m_model = nullptr;
    QListView* m_box = nullptr;
    QPushButton* m_insert = nullptr;
    QPushButton* m_cancel = nullptr;
    int m_chosen = -1;
};

// The chosen number, or -1. Kinds 0 gives -1 at once. With AutoPick the
// first entry is taken without showing anything; otherwise the popup opens
// at ScreenPoint.
int ChooseFreeNumber(const QPoint& ScreenPoint, const TMine& Mine, int Kinds, bool AutoPick, bool WithTail,
                     const std::vector<int>& Extra = {});
