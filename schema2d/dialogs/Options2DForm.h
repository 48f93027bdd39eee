#pragma once
// "Настройки": the 2D display settings. The common view options, the
// eleven element styles with a sample picture and an optional live preview
// on the schema, colour-profile files, and the limits within which symbols
// and fonts follow the zoom. Edits copies; the settings change on OK only
// (the colours also while the preview is on, undone by Cancel).
#include "model/schema/OptionsSample.h"
#include "model/schema/OptionsSession.h"

#include <QDialog>
#include <QImage>
#include <QLineEdit>

#include <functional>
#include <memory>

class IMessageService;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;
class QTabWidget;
class QToolButton;
class TOptionsSampleBox;

struct TOptionsServices {
    // Boxes of the dialog; the program's when null.
    IMessageService* Messages = nullptr;
    // The colour-profile file to load or (Save, asking before overwriting)
    // to write; empty when cancelled. Qt's file dialog when empty.
    std::function<QString(QWidget* parent, bool save, const QString& filter, const QString& folder)>
        ChooseFile;
    // The schema shows the previewed colours; none follows when empty.
    std::function<void()> UpdateSchema;
};

// Digits, the decimal separator, Backspace and Enter; other typed
// characters are dropped.
class TLimitEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    static bool Accepts(QChar c);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 122;
    static constexpr int SizeList[14] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 18, 20};
    enum TPage { PageCommon, PageColors, PageScale };
    enum TElementPage { PageBack, PageBorder, PageFont, PageFigure };

    // Edits the two values given (the colours live while the preview is
    // on); they outlive the dialog.
    TOptionsForm(TColors2D& colors, TParams2D& params, TOptionsServices services = {},
                 QWidget* parent = nullptr);
    ~TOptionsForm() override;

    static QString LoadFilter();
    static QString SaveFilter();
    // The user's own colour-profile folder (made when missing), where both
    // file dialogs start and profiles are saved.
    static QString SchemesFolder();
    // The profiles the installation ships, offered beside the user's.
    static QString InstalledSchemesFolder();
    // The page the next opening shows (the one shown last).
    static int& LastPage();

    TOptionsSession& Session() { return *m_session; }
    TOptionsSample& Sample() { return m_sample; }
    const QImage& SampleImage() const { return m_sampleImage; }
    const TProfile* CurrentProfile() const { return m_current; }

    QTabWidget* Pages() const { return m_pages; }
    QRadioButton* UnitsButton(int index) const { return m_units[index]; }
    QCheckBox* LineCheck() const { return m_line; }
    QCheckBox* HintCheck() const { return m_hint; }
    QComboBox* NumbersSide() const { return m_numbersSide; }
    QComboBox* ResultsSide() const { return m_resultsSide; }
    QComboBox* ElementList() const { return m_elements; }
    QTabBar* ElementTabs() const { return m_elementTabs; }
    QStackedWidget* ElementPages() const { return m_elementPages; }
    QToolButton* BackColorButton() const { return m_backColor; }
    QCheckBox* BackTransparent() const { return m_backTransparent; }
    QToolButton* BorderColorButton() const { return m_borderColor; }
    QCheckBox* BorderTransparent() const { return m_borderTransparent; }
    QToolButton* FontColorButton() const { return m_fontColor; }
    QComboBox* FontNameList() const { return m_fontName; }
    QCheckBox* StyleCheck(int bit) const { return m_style[bit]; }
    QComboBox* SizeBox() const { return m_size; }
    QRadioButton* EllipseButton() const { return m_ellipse; }
    QRadioButton* RectangleButton() const { return m_rectangle; }
    QPushButton* LoadButton() const { return m_load; }
    QPushButton* SaveButton() const { return m_save; }
    QCheckBox* PreviewCheck() const { return m_preview; }
    QWidget* SampleBox() const;
    TLimitEdit* MinFontEdit() const { return m_minFont; }
    TLimitEdit* MaxFontEdit() const { return m_maxFont; }
    TLimitEdit* MinLimEdit() const { return m_minLim; }
    QComboBox* MaxLimList() const { return m_maxLim; }
    QPushButton* ResetButton() const { return m_reset; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* HelpButton() const { return m_help; }

    // The element's values into the controls, its pages into the tab strip.
    void SelectElement(int index);
    // The sample painted anew from the edited colours.
    void RepaintSample();
    // OK's checks: false with a box, the field focused and the scale page
    // shown; true with the limits in the working parameters.
    bool CheckLimits();
    // Enter in the size box or leaving it: the typed size, or a box and the
    // previous size again.
    bool ApplyTypedSize();
    void SampleClicked(const QPoint& point);
    // After an edit of the current element: the sample repainted and, with
    // the preview on, the schema.
    void Edited();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* CreateCommonPage();
    QWidget* CreateColorsPage();
    QWidget* CreateScalePage();
    void ShowCommon();
    void ShowLimits();
    // The current element's values into the controls; its first page,
    // or the page shown when keepPage and the element has it.
    void RefreshElement(bool keepPage = false);
    void PaintSwatches();
    void ChooseColor(int which);
    void SetStyleBit(int bit, bool on);
    void SetPreview(bool on);
    void LoadProfile();
    void SaveProfile();
    void Reset();
    void NumbersSideChosen(bool numbersList, int index);
    void UpdateSchema();
    IMessageService& Messages();

    TOptionsServices m_services;
    std::unique_ptr<TOptionsSession> m_session;
    TOptionsSample m_sample;
    QImage m_sampleImage;
    // The limits the scale page was filled from.
    TParams2D m_shownLimits;
    TProfile* m_current = nullptr;
    int m_currentIndex = 0;
    bool m_filling = false;
    bool m_sizeChecking = false;

    QTabWidget* m_pages = nullptr;
    QRadioButton* m_units[2] = {};
    QCheckBox* m_line = nullptr;
    QCheckBox* m_hint = nullptr;
    QComboBox* m_numbersSide = nullptr;
    QComboBox* m_resultsSide = nullptr;
    QComboBox* m_elements = nullptr;
    QTabBar* m_elementTabs = nullptr;
    QStackedWidget* m_elementPages = nullptr;
    QToolButton* m_backColor = nullptr;
    QCheckBox* m_backTransparent = nullptr;
    QToolButton* m_borderColor = nullptr;
    QCheckBox* m_borderTransparent = nullptr;
    QToolButton* m_fontColor = nullptr;
    QComboBox* m_fontName = nullptr;
    QCheckBox* m_style[4] = {};
    QComboBox* m_size = nullptr;
    QRadioButton* m_ellipse = nullptr;
    QRadioButton* m_rectangle = nullptr;
    QPushButton* m_load = nullptr;
    QPushButton* m_save = nullptr;
    QCheckBox* m_preview = nullptr;
    TOptionsSampleBox* m_sampleBox = nullptr;
    TLimitEdit* m_minFont = nullptr;
    TLimitEdit* m_maxFont = nullptr;
    TLimitEdit* m_minLim = nullptr;
    QComboBox* m_maxLim = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
};

// Runs the dialog on the two values; its modal result (mrOk, mrCancel).
int ShowOptionsDialog(TColors2D& colors, TParams2D& params, TOptionsServices services = {},
                      QWidget* parent = nullptr);
