#pragma once
// The find dialog: picks a node, working, plan position or device of the
// active document by number or comment. Created on first use and kept for
// the run, so its texts and the last kind stay between uses.
#include <QDialog>

#include <vector>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class TMine;
class TMineObject;
class TFindBox;
class TFindListModel;

class TGotoForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 26;
    // Kind codes of the kind list.
    enum TKind { gkUzel = 0, gkBranch = 1, gkPLF = 2, gkFireDevice = 3, gkPPZ = 4 };

    explicit TGotoForm(QWidget* parent = nullptr);
    ~TGotoForm() override;

    // Shows the dialog modally for the mine: the chosen object or null.
    TMineObject* Execute(const TMine& mine);

    QComboBox* KindBox() const { return m_kind; }
    QRadioButton* NumberRadio() const { return m_numberRadio; }
    QRadioButton* NameRadio() const { return m_nameRadio; }
    TFindBox* NumBox() const { return m_numBox; }
    TFindBox* NameBox() const { return m_nameBox; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    int LastKind() const { return m_lastKind; }

    // The lists of a kind from the mine the dialog shows.
    void FillLists(int kind);

private:
    void KindChanged(int kind);
    void BoxEdited(TFindBox* box);
    void Ok();

    QComboBox* m_kind = nullptr;
    QRadioButton* m_numberRadio = nullptr;
    QRadioButton* m_nameRadio = nullptr;
    TFindBox* m_numBox = nullptr;
    TFindBox* m_nameBox = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    const TMine* m_mine = nullptr;
    TMineObject* m_result = nullptr;
    int m_lastKind = gkUzel;
};

// An edit with its list always open below it; typed text completes to the
// first item that begins with it.
class TFindBox : public QWidget {
    Q_OBJECT
public:
    struct TItem {
        QString Text;
        TMineObject* Object = nullptr;
    };

    explicit TFindBox(bool digitsOnly, QWidget* parent = nullptr);
    ~TFindBox() override;

    // Sorted as text; the item equal to the current text is selected again.
    void SetItems(std::vector<TItem> items);
    int Count() const;
    const TItem& Item(int index) const;
    QStringList Texts() const;
    QString Text() const;
    void SetText(const QString& text);
    // -1 when none.
    int ItemIndex() const;
    void SetItemIndex(int index);
    QLineEdit* Edit() const { return m_edit; }
    QListView* List() const { return m_list; }

Q_SIGNALS:
    // The user changed the text (typing or choosing an item).
    void Edited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Typed(const QString& text);
    void Complete();

    TFindListModel* m_model = nullptr;
    QLineEdit* m_edit = nullptr;
    QListView* m_list = nullptr;
    bool m_digitsOnly = false;
    bool m_completing = false;
    bool m_deleting = false;
};

// The one dialog of the run.
TGotoForm& GotoForm();
void FreeGotoForm();
TMineObject* ShowFindDialog(const TMine& mine);
