#pragma once
// "Гидроредукторы": the one dialog of the reducer database. Mode 0 edits the
// ".rdc" files of the database folder, mode 1 chooses a model and its
// locking pressure for a reducer being installed, mode 2 changes the
// characteristic of an installed one.
#include "model/catalogues/ReducerDatabase.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <vector>

class IInputService;
class IMessageService;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QWidget;
class TReducerTable;

struct TReducerDialogServices {
    IMessageService* Messages = nullptr; // the program's boxes by default
    IInputService* Inputs = nullptr; // the program's input box by default
    // The database folder; the settings' one when empty.
    QString Folder;
    // The error box; the application's by default.
    std::function<void(const QString&)> ReportError;
    // A refused click or key; the desktop's beep by default.
    std::function<void()> Beep;
};

class TfrmEditReducer : public QDialog {
    Q_OBJECT
public:
    TfrmEditReducer(int mode, const TReducerCharacter& character, double lockPressure,
                    TReducerDialogServices services, QWidget* parent = nullptr);
    ~TfrmEditReducer() override;

    static QString ModeCaption(int mode);

    int Mode() const { return m_mode; }
    bool Editing() const { return m_editing; }
    const TReducerCharacter& WorkCopy() const { return m_work; }
    const TReducerSelection& Selection() const { return m_selection; }
    double LockPressure() const { return m_selection.LockPressure; }
    const std::vector<TReducerEntry>& Items() const { return m_items; }
    const QStringList& DeletedFiles() const { return m_deleted; }

    QComboBox* Models() const { return m_models; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* NameButton() const { return m_name; }
    QPushButton* CopyButton() const { return m_copy; }
    QPushButton* DeleteButton() const { return m_delete; }
    TReducerTable* Table() const { return m_table; }
    QWidget* EditorPanel() const { return m_editorPanel; }
    QSpinBox* PEdit() const { return m_edP; }
    QSpinBox* QEdit() const { return m_edQ; }
    QPushButton* ApplyButton() const { return m_apply; }
    QWidget* SelectorPanel() const { return m_selectorPanel; }
    QLineEdit* PinEdit() const { return m_edPin; }
    QLineEdit* CustomPEdit() const { return m_edCustomP; }
    QTableWidget* CustomChar() const { return m_customChar; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    void reject() override;
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void LoadItems();
    void SelectItem(int index);
    void ShowItems(int current);
    void UpdateControls();
    void SetEditing(bool editing);
    void ResizeTable();
    void AddItem(bool copy);
    void RenameItem();
    void DeleteItem();
    void ApplyRanges();
    void OkClicked();
    void CancelClicked();
    bool CheckLockPressure();
    bool ValidateWorkCopy();
    QString AskModel(const QString& start);
    void CustomPTyped(const QString& text);
    void PinTyped(const QString& text);
    void Recompute();
    void ShowSelection();
    void Report(const QString& text);

    int m_mode;
    TReducerDialogServices m_services;
    IMessageService* m_messages = nullptr;
    IInputService* m_inputs = nullptr;
    QString m_folder;
    std::vector<TReducerEntry> m_items;
    QStringList m_deleted;
    int m_current = -1;
    TReducerCharacter m_work;
    bool m_editing = false;
    bool m_editingBefore = false;
    TReducerSelection m_selection;
    // The locking pressure last asked for, kept while the table changes.
    double m_wanted = -1;
    bool m_edited = false;
    bool m_closingWindow = false;

    QGroupBox* m_reducerBox = nullptr;
    QComboBox* m_models = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_name = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_delete = nullptr;
    QGroupBox* m_characterBox = nullptr;
    TReducerTable* m_table = nullptr;
    QWidget* m_editorPanel = nullptr;
    QSpinBox* m_edP = nullptr;
    QSpinBox* m_edQ = nullptr;
    QPushButton* m_apply = nullptr;
    QWidget* m_selectorPanel = nullptr;
    QLineEdit* m_edPin = nullptr;
    QLineEdit* m_edCustomP = nullptr;
    QTableWidget* m_customChar = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Runs the dialog. In modes 1 and 2 OK hands back a copy of the table and the
// locking pressure chosen; Cancel leaves both as they were. True on OK.
bool ShowReducerDialog(int Mode, TReducerCharacter& Character, double& LockPressure,
                       TReducerDialogServices Services = {}, QWidget* Parent = nullptr);
