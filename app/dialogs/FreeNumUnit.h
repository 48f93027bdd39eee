#pragma once
// The free-number chooser: the numbers no node, working or device uses yet,
// as single numbers or ranges, offered in a small popup or picked at once.
#include <QDialog>
#include <QPoint>
#include <QString>

#include <vector>

class QListView;
class QPushButton;
class TMine;

// Which numberings count as used (a bit set).
enum TNumberKinds : int {
    nkUzels = 1,
    nkBranches = 2,
    nkWaterDevices = 4, // fire, drainage and air pipes
    nkGasDevices = 8,
    nkUzelsAndDevices = 13,
};

// With bit 1 the numbers of all nodes, bit 2 of all workings, bit 4 of the
// devices on the three water pipes (in the order of the mine's lists), bit 8
// of the devices on gas pipes, then the extra numbers. Duplicates stay.
std::vector<int> CollectUsedNumbers(const TMine& Mine, int Kinds, const std::vector<int>& Extra = {});

// One line of the chooser: a single number, a range standing for its first
// number, or the tail "N и далее ...".
struct TFreeNumEntry {
    int First = 0;
    int Last = 0;
    bool Tail = false;

    int Number() const { return First; }
    QString Text() const;
    friend bool operator==(const TFreeNumEntry&, const TFreeNumEntry&) = default;
};

// Up to three missing numbers in a row are single entries, four or more one
// range. Nothing below 1 is ever offered: numbers below 1 among the used
// ones only count as taken. The tail follows the largest used number (1
// when none is used or all are below 1).
std::vector<TFreeNumEntry> ListFreeNumbers(std::vector<int> Used, bool WithTail);
// The number of the first entry of that list, -1 when it is empty; linear,
// without sorting.
int FirstFreeNumber(const std::vector<int>& Used, bool WithTail);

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
