#pragma once
// "Трубопровод": the one tool window that edits the pipes of the current
// working of the active document at once: which water pipes are laid, where
// they run, their parameters, the gas pipes' parameters and the devices on
// the selected pipe. It follows the document's current working while open.
#include "app/ports/PortPointer.h"
#include "model/base/Types.h"
#include "model/mine/ObjectLife.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class QStackedWidget;
class TBranch;
class IDocumentWindow;
class TDevice;
class TInfoDeviceList;
class TPipe;
class TPipePartsBox;
enum class TPipeField;

// What the editor asks beyond its own controls; the program's own by
// default, scripted in tests.
struct TPipeEditorServices {
    std::function<bool(TBranch* branch, TDevice*& device, int kindHint, TPipe* pipe,
                       IDocumentWindow* document)>
        EditDevice;
    // The palette at a screen point preset to `colour`; true with a choice.
    std::function<bool(TColor& colour, const QPoint& screenPoint)> PickColor;
    std::function<void(IDocumentWindow& document)> DiamColors;
};
// Empty members restore the program's own.
void SetPipeEditorServices(TPipeEditorServices services);

class TEditPipeForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int HelpContext = 60;

    explicit TEditPipeForm(QWidget* parent = nullptr);
    ~TEditPipeForm() override;

    // Binds the working of the document (null: none). A field holding a
    // text is committed first; a refusal is shown and the text dropped.
    void SetBranch(TBranch* branch, IDocumentWindow* document);
    // Null once the working has been freed.
    TBranch* Branch() const;
    IDocumentWindow* Document() const { return m_document.data(); }
    int PipeIndex() const;
    TPipe* SelectedPipe() const;
    // Null while no working is bound.
    const TInfoDeviceList* ShownDevices() const { return m_shown.get(); }
    // The device of a list entry; null for none or one freed meanwhile.
    TDevice* ShownDevice(int row) const;

    // Commits the focused field; false when it refused (reported once).
    bool CommitFocused();
    // Closing as the close button does: refused while a field refuses.
    bool TryClose();

    // ---- controls -------------------------------------------------------------------
    QListWidget* PipesBox() const { return m_pipesBox; }
    QComboBox* LocationBox() const { return m_locationBox; }
    QComboBox* DiameterBox() const { return m_diameterBox; }
    QLineEdit* DiameterEdit() const;
    QLabel* DiameterLabel() const { return m_diameterLabel; }
    QLineEdit* LengthEdit() const { return m_lengthEdit; }
    QLabel* LengthLabel() const { return m_lengthLabel; }
    QLineEdit* WallEdit() const { return m_wallEdit; }
    QLineEdit* KoefEdit() const { return m_koefEdit; }
    QCheckBox* OldPipesBox() const { return m_oldPipes; }
    QRadioButton* SnipButton() const { return m_snip; }
    QRadioButton* FixedButton() const { return m_fixed; }
    QLineEdit* FixedEdit() const { return m_fixedEdit; }
    QCheckBox* ProjectedBox() const { return m_projected; }
    QSpinBox* NumberEdit() const { return m_numberEdit; }
    QComboBox* DiamTypeBox() const { return m_diamTypeBox; }
    QLabel* DiamTypeLabel() const { return m_diamTypeLabel; }
    QLineEdit* FlowEdit() const { return m_flowEdit; }
    QLineEdit* ConcentrationEdit() const { return m_concEdit; }
    QLineEdit* TemperatureEdit() const { return m_tempEdit; }
    QCheckBox* FixedFlowBox() const { return m_fixedFlow; }
    QStackedWidget* ParamsBook() const { return m_book; }
    QPushButton* ColorButton() const { return m_colorButton; }
    QPushButton* ColorsButton() const { return m_colorsButton; }
    QPushButton* GasAddButton() const { return m_gasAdd; }
    QPushButton* GasDeleteButton() const { return m_gasDelete; }
    QComboBox* FilterBox() const { return m_filterBox; }
    QListWidget* DeviceList() const { return m_deviceList; }
    QPushButton* AddButton() const { return m_addButton; }
    QPushButton* EditButton() const { return m_editButton; }
    QPushButton* DeleteButton() const { return m_deleteButton; }
    QGroupBox* PartsGroup() const { return m_partsGroup; }
    QWidget* PartsClip() const { return m_partsClip; }
    TPipePartsBox* PartsBox() const { return m_partsBox; }
    QScrollBar* SizeBar() const { return m_sizeBar; }
    QScrollBar* OffsetBar() const { return m_offsetBar; }
    QLabel* OffsetLabel() const { return m_offsetLabel; }
    QPushButton* CloseButton() const { return m_closeButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    QLineEdit* AddEdit(TPipeField field, int maxLength, bool minus);
    void PipesBoxClick();
    void PipeChecked(int row);
    void ShowPipeParams();
    void EnableAll(bool enabled);
    // A working freed while shown: the window shows none.
    void DropFreedWorking();
    void FillDeviceList();
    void LocationChosen(int index);
    bool CommitEdit(QLineEdit* edit);
    // The field edit a focused control stands for (the diameter's box
    // keeps the focus for its edit); null for none.
    QLineEdit* FieldOf(QWidget* widget) const;
    // Key filter and Enter of a field; true when the key is used up.
    bool FieldKey(QLineEdit* edit, QKeyEvent* key);
    void OldPipesClick();
    void ResistanceClick();
    void ProjectedClick();
    void NumberChanged();
    void DiamTypeChosen(int index);
    void FixedFlowClick();
    void ColorClick();
    void ColorsClick();
    void GasDeleteClick();
    void AddDeviceClick();
    void EditDeviceClick();
    void DeleteDeviceClick();
    void DeviceSelected();
    void SizeChanged(int value);
    void OffsetChanged(int value);
    void LayoutStrip();
    void Drag(int end, double position);
    // After a change of the model: the document's views that show it
    // (TViewChange bits).
    void Tell(unsigned changes);
    void RefreshSwatch();
    QChar Separator() const;

    TMineObjectRef m_branch;
    // The document; the guard turns null when its window goes.
    TDocumentPointer m_document;
    std::unique_ptr<TInfoDeviceList> m_shown;
    // The same devices, to know them freed (the equipment panel deletes too).
    std::vector<TMineObjectRef> m_shownRefs;
    bool m_filling = false;
    bool m_bound = false;
    bool m_reporting = false;
    // The last refused edit and text: rebinding drops it without a second box.
    QLineEdit* m_refusedEdit = nullptr;
    QString m_refusedText;

    QListWidget* m_pipesBox = nullptr;
    QComboBox* m_locationBox = nullptr;
    QComboBox* m_diameterBox = nullptr;
    QLabel* m_diameterLabel = nullptr;
    QLabel* m_lengthLabel = nullptr;
    QLineEdit* m_lengthEdit = nullptr;
    QLabel* m_wallLabel = nullptr;
    QLineEdit* m_wallEdit = nullptr;
    QLabel* m_koefLabel = nullptr;
    QLineEdit* m_koefEdit = nullptr;
    QGroupBox* m_resistGroup = nullptr;
    QCheckBox* m_oldPipes = nullptr;
    QRadioButton* m_snip = nullptr;
    QRadioButton* m_fixed = nullptr;
    QLineEdit* m_fixedEdit = nullptr;
    QLabel* m_fixedUnit = nullptr;
    QCheckBox* m_projected = nullptr;
    QLabel* m_numberLabel = nullptr;
    QSpinBox* m_numberEdit = nullptr;
    QLabel* m_diamTypeLabel = nullptr;
    QComboBox* m_diamTypeBox = nullptr;
    QLineEdit* m_flowEdit = nullptr;
    QLineEdit* m_concEdit = nullptr;
    QLineEdit* m_tempEdit = nullptr;
    QCheckBox* m_fixedFlow = nullptr;
    QStackedWidget* m_book = nullptr;
    QPushButton* m_colorButton = nullptr;
    QPushButton* m_colorsButton = nullptr;
    QGroupBox* m_gasGroup = nullptr;
    QPushButton* m_gasAdd = nullptr;
    QPushButton* m_gasDelete = nullptr;
    QLabel* m_locationLabel = nullptr;
    QComboBox* m_filterBox = nullptr;
    QListWidget* m_deviceList = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QGroupBox* m_partsGroup = nullptr;
    QWidget* m_partsClip = nullptr;
    TPipePartsBox* m_partsBox = nullptr;
    QScrollBar* m_sizeBar = nullptr;
    QScrollBar* m_offsetBar = nullptr;
    QLabel* m_offsetLabel = nullptr;
    QPushButton* m_closeButton = nullptr;
};

// With a working: creates the window when there is none, binds it and shows
// it. With null: frees the window.
void ShowEditPipeForm(TBranch* branch, IDocumentWindow* document);
// The window while it exists.
TEditPipeForm* EditPipeForm();
