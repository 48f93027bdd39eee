#pragma once
// "Ветвь №": one working read-only on tabs: its parameters, its water pipes,
// the devices on them and, while the document holds results, its pipe
// sections with a bar chart. At most one exists; the schema keeps it in step
// with the working the user points at. From it the end nodes' properties,
// the pipe editor and the device editor open.
#include "app/ports/MineEditWatch.h"
#include "app/ports/PortPointer.h"
#include "model/mine/ObjectLife.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class TBranch;
class IDocumentWindow;
class TDevice;
class THydroBranch;
class THydroBranchList;
class TPipe;
class TSectionChartView;
class TWaterPipe;

// What the window opens beyond itself; the program's own by default,
// scripted in tests. Empty members restore the program's own.
struct TBranchPropServices {
    std::function<void(TBranch* branch, IDocumentWindow* document)> EditPipe;
    // True after OK.
    std::function<bool(TBranch* branch, TDevice*& device, int kindHint, TPipe* pipe,
                       IDocumentWindow* document)>
        EditDevice;
    std::function<void(const class TUzel* node)> ShowNodeModal;
    // The window whose closing ends the pipe editing; null when none opened.
    std::function<QObject*()> PipeEditorWindow;
};
void SetBranchPropServices(TBranchPropServices services);

class TBranchPropForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 101;
    static constexpr int SectionsTab = 3;
    // The section fields, in the order of SectionField.
    enum TSectionField {
        sfPStart,
        sfPEnd,
        sfLength,
        sfLengthK,
        sfQ,
        sfVelocity,
        sfR,
        sfGrad100i,
        sfHeightDiff,
        sfPressureDiff,
        sfLosses,
        SectionFieldCount
    };

    explicit TBranchPropForm(QWidget* parent = nullptr);

    // Null once the working has been freed.
    TBranch* Branch() const;
    IDocumentWindow* Document() const { return m_document.data(); }
    // Refills every tab; a freed working shows the empty state.
    void SetBranch(TBranch* branch, IDocumentWindow* document);

    QTabWidget* Tabs() const { return m_tabs; }
    QLineEdit* NumberEdit() const { return m_number; }
    QLineEdit* BeginEdit() const { return m_begin; }
    QLineEdit* EndEdit() const { return m_end; }
    QLabel* BeginInfo() const { return m_beginInfo; }
    QLabel* EndInfo() const { return m_endInfo; }
    QPushButton* BeginButton() const { return m_beginButton; }
    QPushButton* EndButton() const { return m_endButton; }
    QLineEdit* LengthEdit() const { return m_length; }
    QLineEdit* AngleEdit() const { return m_angle; }
    QPlainTextEdit* CommentMemo() const { return m_comment; }
    QLineEdit* LayerEdit() const { return m_layer; }
    QLineEdit* PLFEdit() const { return m_plf; }
    QLineEdit* BeginPressureEdit() const { return m_beginPressure; }
    QLineEdit* EndPressureEdit() const { return m_endPressure; }

    QComboBox* PipeBox() const { return m_pipeBox; }
    QLineEdit* PipeLengthEdit() const { return m_pipeLength; }
    QLineEdit* DiameterEdit() const { return m_diameter; }
    QLineEdit* KoefEdit() const { return m_koef; }
    QLineEdit* LocationEdit() const { return m_location; }
    QLineEdit* WallEdit() const { return m_wall; }
    QLabel* ResistanceLabel() const { return m_resistance; }
    QPushButton* EditPipeButton() const { return m_editPipe; }

    QComboBox* DevicePipeBox() const { return m_devicePipeBox; }
    QListWidget* DeviceList() const { return m_deviceList; }
    QLabel* DeviceCount() const { return m_deviceCount; }
    QLineEdit* ModelEdit() const { return m_model; }
    QLineEdit* DeviceNumberEdit() const { return m_deviceNumber; }
    QLabel* FromBeginLabel() const { return m_fromBeginLabel; }
    QLabel* FromEndLabel() const { return m_fromEndLabel; }
    QLineEdit* FromBeginEdit() const { return m_fromBegin; }
    QLineEdit* FromEndEdit() const { return m_fromEnd; }
    QLineEdit* ElevationEdit() const { return m_elevation; }
    QLineEdit* DevicePressureEdit() const { return m_devicePressure; }
    QGroupBox* KindPage() const { return m_kindPage; }
    QPushButton* EditDeviceButton() const { return m_editDevice; }
    QComboBox* SitePipeBox() const { return m_sitePipeBox; }
    QListWidget* SectionList() const { return m_sectionList; }
    QLabel* SectionCount() const { return m_sectionCount; }
    QLabel* SectionBeginCaption() const { return m_sectionBeginLabel; }
    QLabel* SectionEndCaption() const { return m_sectionEndLabel; }
    QLineEdit* SectionField(int field) const { return m_sectionFields[field]; }
    // "График" / "Данные": the chart page or the data page.
    QPushButton* SwitchButton() const { return m_switch; }
    QStackedWidget* SectionPages() const { return m_sectionPages; }
    TSectionChartView* Chart() const { return m_chart; }
    // Tags 0 to 10.
    QAbstractButton* QuantityButton(int tag) const;

    // The device shown; null for none or one freed meanwhile.
    TDevice* SelectedDevice() const;
    // The working shown has been freed since the last fill.
    bool ShowsFreedBranch() const;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    QWidget* BuildParams();
    QWidget* BuildPipe();
    QWidget* BuildDevices();
    QWidget* BuildSections();
    void Refill();
    // After a change of the mine: the working again, on the pipes and the
    // device the user chose, or the empty window once it is freed.
    void FollowMineEdit();
    void FillBranchParams(TBranch* branch);
    void FillPipeBox(TBranch* branch);
    void ShowBranchPipe();
    void FillDevicePipes(TBranch* branch);
    void DevicePipeChosen();
    void ShowBranchDevice();
    void ShowNode(bool end);
    void EditPipeClick();
    void EditDeviceClick();
    // The document's result rows of the working, read anew each time: the
    // document frees them whenever the model changes.
    std::vector<const THydroBranch*> Sections() const;
    const THydroBranchList* ResultRows() const;
    void FillSitePipes();
    void SitePipeChosen();
    void ShowSite();
    void DrawChart();

    TMineObjectRef m_branch;
    bool m_hadBranch = false;
    TDocumentPointer m_document;
    std::vector<TMineObjectRef> m_devices;
    TMineEditWatch m_mineEdits{[this] { FollowMineEdit(); }};

    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_begin = nullptr;
    QLineEdit* m_end = nullptr;
    QLabel* m_beginInfo = nullptr;
    QLabel* m_endInfo = nullptr;
    QPushButton* m_beginButton = nullptr;
    QPushButton* m_endButton = nullptr;
    QLineEdit* m_length = nullptr;
    QLineEdit* m_angle = nullptr;
    QPlainTextEdit* m_comment = nullptr;
    QLineEdit* m_layer = nullptr;
    QLineEdit* m_plf = nullptr;
    QLineEdit* m_beginPressure = nullptr;
    QLineEdit* m_endPressure = nullptr;
    QLabel* m_beginPressureLabel = nullptr;
    QLabel* m_endPressureLabel = nullptr;

    QComboBox* m_pipeBox = nullptr;
    QLineEdit* m_pipeLength = nullptr;
    QLineEdit* m_diameter = nullptr;
    QLineEdit* m_koef = nullptr;
    QLineEdit* m_location = nullptr;
    QLineEdit* m_wall = nullptr;
    QLabel* m_resistance = nullptr;
    QPushButton* m_editPipe = nullptr;

    QComboBox* m_devicePipeBox = nullptr;
    QListWidget* m_deviceList = nullptr;
    QLabel* m_deviceCount = nullptr;
    QLineEdit* m_model = nullptr;
    QLineEdit* m_deviceNumber = nullptr;
    QLabel* m_fromBeginLabel = nullptr;
    QLabel* m_fromEndLabel = nullptr;
    QLineEdit* m_fromBegin = nullptr;
    QLineEdit* m_fromEnd = nullptr;
    QLineEdit* m_elevation = nullptr;
    QLineEdit* m_devicePressure = nullptr;
    QLabel* m_devicePressureLabel = nullptr;
    QGroupBox* m_kindPage = nullptr;
    QFormLayout* m_kindForm = nullptr;
    QPushButton* m_editDevice = nullptr;

    QComboBox* m_sitePipeBox = nullptr;
    QListWidget* m_sectionList = nullptr;
    QLabel* m_sectionCount = nullptr;
    QLabel* m_sectionBeginLabel = nullptr;
    QLabel* m_sectionEndLabel = nullptr;
    QLineEdit* m_sectionFields[SectionFieldCount] = {};
    QPushButton* m_switch = nullptr;
    QStackedWidget* m_sectionPages = nullptr;
    TSectionChartView* m_chart = nullptr;
    QButtonGroup* m_quantities = nullptr;
};

// Creates the window when there is none, fills it for the working, shows
// and places it.
void ShowBranchPropForm(TBranch* branch, IDocumentWindow* document);
// Only while the window exists and shows another working; null shows
// "Свойства ветви".
void UpdateBranchPropForm(TBranch* branch, IDocumentWindow* document);
bool BranchPropFormClosed();
void CloseBranchPropForm();
TBranchPropForm* BranchPropForm();
// Its mine is about to go: a window showing one of its workings shows none.
void BranchPropDocumentClosing(const IDocumentWindow& document);
