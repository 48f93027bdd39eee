#pragma once
// The working list of the device dialog over the mine itself: a row per
// working, each text made only when a row is shown, so that a mine of a
// hundred thousand workings opens the dialog at once.
#include <QAbstractListModel>
#include <QComboBox>

class TBranch;
class TMine;

class TBranchComboModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TBranchComboModel(const TMine* mine, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    TBranch* BranchAt(int row) const;
    // The line of the document's working list: the number and, after a
    // tab, the comment.
    static QString Line(const TBranch& working);
    // Rows whose lines are the longest by characters, the widest first
    // candidates for measuring; at most Count of them.
    std::vector<int> LongestRows(int count) const;

private:
    const TMine* m_mine = nullptr;
};

// The combo of workings: the edit part reads "№N  -  comment", the rows of
// its list show the laid water pipes in their colours before the text.
class TBranchCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TBranchCombo(QWidget* parent = nullptr);
    void SetBranchModel(TBranchComboModel* model);
    // The drop-down width fitted to the widest line plus Extra, measuring
    // only the longest lines.
    int FitDropWidth(int extra);
    // The edit part's whole text: "№N", and "  -  " with the comment.
    QString EditText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBranchComboModel* m_model = nullptr;
};
