#pragma once
// The device dialog "Оборудование": the one place where a device is added to
// a pipe of a working or edited. The working, pipe, kind and number, the
// position along the working, the kind's page, duplicates and the steps to
// the neighbouring devices; nothing reaches the model before every check of
// the kind has passed.
#include "model/mine/DeviceKind.h"
#include "model/operations/DeviceApply.h"

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <span>
#include <vector>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QStackedWidget;
class TBranch;
class TBranchComboModel;
class IDocumentWindow;
class TDevice;
class TDeviceKindPage;
class TDevicePosBox;
class TMine;
class TPipe;

// The free-number chooser the dialog uses (ChooseFreeNumber's arguments);
// tests put a stub.
using TDeviceFreeNumberChooser =
    std::function<int(const QPoint& screenPoint, const TMine& mine, int kinds, bool autoPick, bool withTail,
                      const std::vector<int>& extra)>;
// An empty function restores the program's chooser.
void SetDeviceFreeNumberChooser(TDeviceFreeNumberChooser chooser);

// Kind-list index of the last applied device: preselected when a device is
// added without a kind hint.
int& LastDeviceKindIndex();

class TEditDeviceForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 66;
    // The kind list: the water kinds, in code order.
    static std::span<const TDeviceKind> ListedKinds() { return WaterDeviceKinds; }

    // On the document's mine (its working list, free numbers, schema and
    // 3D views); a null document gives an empty working list.
    explicit TEditDeviceForm(IDocumentWindow* document, TMine* mine, QWidget* parent = nullptr);
    ~TEditDeviceForm() override;

    // What EditDevice does before showing the dialog.
    void Prepare(TBranch* branch, TDevice* device, int kindHint, TPipe* pipe);
    void SetBranch(TBranch* branch);
    void LoadDevice(TDevice* device);
    // Selects a kind for a new device: its item in the kind list, or none
    // for a kind the list does not offer.
    void SelectKind(int kind);
    void SelectPipe(int index);
    // The page for the kind and pipe, and what may be edited on it.
    void RefreshPage();
    // Throws EDeviceInputError (and EConvertError) with nothing written.
    void ApplyDevice();
    // The first free number into the number field without the popup.
    void FillFirstFreeNumber();

    void SetEditPosition(double p);
    void UpdatePositionTexts();
    // Duplicates and neighbours: only from a page that applies.
    void UpdateMoveButtons();
    void SetDuplicateStep(double step);

    TBranch* Branch() const { return m_branch; }
    TDevice* Device() const { return m_device; }
    int Kind() const { return m_kind; }
    double EditPosition() const { return m_editPosition; }
    double LoadedPosition() const { return m_loadedPosition; }
    double DuplicateStep() const { return m_duplicateStep; }
    TDeviceFormState FormState();
    TDeviceKindPage* CurrentPage() const;
    TDeviceKindPage* Page(int kind) const;

    // ---- controls -------------------------------------------------------------------
    QComboBox* BranchBox() const { return m_branchBox; }
    QComboBox* PipesBox() const { return m_pipesBox; }
    QComboBox* KindBox() const { return m_kindBox; }
    QLineEdit* NumberEdit() const { return m_numberEdit; }
    QLabel* NumberLabel() const { return m_numberLabel; }
    QLineEdit* PPZEdit() const { return m_ppzEdit; }
    QLineEdit* ModelEdit() const { return m_modelEdit; }
    QPushButton* ChooseButton() const { return m_chooseButton; }
    QPushButton* FreeNumberButton() const { return m_freeNumButton; }
    QStackedWidget* DeviceBook() const { return m_book; }
    QFrame* DevPosPanel() const { return m_posPanel; }
    TDevicePosBox* DevPosBox() const { return m_posBox; }
    QScrollBar* SizeBar() const { return m_sizeBar; }
    QScrollBar* DeltaBar() const { return m_deltaBar; }
    QLabel* DeltaLabel() const { return m_deltaLabel; }
    QLineEdit* PositionEdit(int tag) const { return m_posEdits[tag]; }
    QLabel* PositionLabel(int tag) const { return m_posLabels[tag]; }
    QPushButton* DuplicateButton(int direction) const { return direction < 0 ? m_dupLeft : m_dupRight; }
    QPushButton* NeighbourButton(int direction) const { return direction < 0 ? m_prev : m_next; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    void OkClick();
    void DuplicateClick(int direction);
    void NeighbourClick(int direction);
    void FreeNumberClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void BuildControls();
    void BranchChosen(int index);
    void PipeChosen(int index);
    void KindChosen(int index);
    TPipe* SelectedPipe() const;
    // Runs an apply; a refusal is reported once, the focus goes where it
    // points, and false comes back.
    bool GuardedApply();
    // A position edit's text taken in; false (reported, focus back) when
    // it cannot be read.
    bool CommitEntry(QLineEdit* edit);
    void EnterEntry(QLineEdit* edit);
    void LeaveEntry();
    void SizeBarFocused();
    void SizeChanged(int value);
    void DeltaChanged(int value);
    void ScrollMarkerIntoView();
    int FreeNumberKinds() const;
    void Notify();

    IDocumentWindow* m_document = nullptr;
    TMine* m_mine = nullptr;
    TBranch* m_branch = nullptr;
    TDevice* m_device = nullptr;
    int m_kind = 0;
    double m_editPosition = 0;
    double m_loadedPosition = 0;
    double m_duplicateStep = 50;
    QString m_entryText;
    QLineEdit* m_activeEntry = nullptr;
    bool m_committing = false;
    // The device is shown on a page that applies (not "Не поддерживается").
    bool m_supported = false;

    TBranchComboModel* m_branchModel = nullptr;
    QComboBox* m_branchBox = nullptr;
    QComboBox* m_pipesBox = nullptr;
    QComboBox* m_kindBox = nullptr;
    QLabel* m_numberLabel = nullptr;
    QLineEdit* m_numberEdit = nullptr;
    QLabel* m_pipeLabel = nullptr;
    QLabel* m_kindLabel = nullptr;
    QLabel* m_branchLabel = nullptr;
    QLineEdit* m_ppzEdit = nullptr;
    QLineEdit* m_modelEdit = nullptr;
    QPushButton* m_chooseButton = nullptr;
    QPushButton* m_freeNumButton = nullptr;
    QStackedWidget* m_book = nullptr;
    std::vector<TDeviceKindPage*> m_pages;
    QFrame* m_posPanel = nullptr;
    TDevicePosBox* m_posBox = nullptr;
    QScrollBar* m_sizeBar = nullptr;
    QScrollBar* m_deltaBar = nullptr;
    QLabel* m_sizeLabel = nullptr;
    QLabel* m_deltaLabel = nullptr;
    QLineEdit* m_posEdits[4] = {};
    QLabel* m_posLabels[4] = {};
    QPushButton* m_dupLeft = nullptr;
    QPushButton* m_dupRight = nullptr;
    QPushButton* m_prev = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
};

// The one entry for adding and editing a device. Working and device both
// null throw EDeviceInputError. Adding (device null): the kind hint (0: the
// last applied kind) and the pipe are preselected; on OK `device` receives
// the new device. True when the dialog ended with OK.
bool EditDevice(TBranch* branch, TDevice*& device, int kindHint, TPipe* pipe, IDocumentWindow* document);

// The question before a device is deleted: "Удалить %s?" with the kind and
// the model in quotes, or the kind and the number.
QString DeleteDeviceQuestion(const TDevice& device);
