#pragma once
// The settings dialog: edits a private copy of the program settings; OK
// hands the copy back.
#include "model/settings/Config.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>

class IMessageService;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;

// What the dialog needs from the rest of the program.
struct TConfigFormServices {
    IMessageService* Messages = nullptr;
    // The desktop's folder choice; an empty result means none.
    std::function<QString(QWidget* parent, const QString& prompt, const QString& start)> ChooseFolder;
    // The colour palette popup, opened with its top-left corner at `at`.
    std::function<std::optional<TColor>(QWidget* parent, QPoint at, TColor current)> ChooseColor;
    std::function<int()> Count3DWindows;
    std::function<void()> Close3DWindows;
    std::function<void(int helpContext)> ShowHelp;
};

// The sample grid of the colour page: a header row and column and one row
// per cell style, painted with the styles being edited.
class TConfigSampleGrid : public QWidget {
    Q_OBJECT
public:
    explicit TConfigSampleGrid(const TConfig& config, QWidget* parent = nullptr);

    static constexpr int ColumnWidths[2] = {18, 279};
    int RowHeight(int row) const;
    int SelectedRow() const { return m_selected; }
    void SelectRow(int row);
    QSize sizeHint() const override;

Q_SIGNALS:
    void ElementClicked(int element);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const TConfig& m_config;
    int m_selected = 1;
};

class TConfigForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 28;
    static constexpr int PageHelpContexts[3] = {33, 34, 35};

    TConfigForm(TConfig& config, TConfigFormServices services, QWidget* parent = nullptr);
    ~TConfigForm() override;

    const TConfig& Copy() const { return m_copy; }
    int HelpContextNow() const;

    // The checks of the edits that take numbers; false after the message.
    bool CheckDeltaP();
    bool CheckKoefR();
    bool CheckFontSize();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildParametersPage(QWidget* page);
    void BuildGraphicsPage(QWidget* page);
    void BuildColorsPage(QWidget* page);
    void ShowCopy();
    void ShowElement();
    void ShowFont();
    TCellStyle& Element();
    void ChooseElementColor(bool background);
    void ResetColors();
    void Accept();
    void RaiseError(QWidget* focus, const QString& text);
    double ParseNumber(const QString& text, bool* ok) const;

    TConfig& m_config;
    TConfig m_copy;
    TConfigFormServices m_services;
    int m_element = 0;
    bool m_raising = false;

    QTabWidget* m_pages = nullptr;
    QCheckBox* m_rememberLastFile = nullptr;
    QCheckBox* m_showDims = nullptr;
    QCheckBox* m_showWarnings = nullptr;
    QLineEdit* m_sourcePath = nullptr;
    QLineEdit* m_dbPath = nullptr;
    QLineEdit* m_deltaP = nullptr;
    QLineEdit* m_koefR = nullptr;
    QCheckBox* m_lineSmooth = nullptr;
    QCheckBox* m_doubleBuffer = nullptr;
    QSpinBox* m_gridStep3D = nullptr;
    QSpinBox* m_scale = nullptr;
    QSpinBox* m_gridStep2D = nullptr;
    QListWidget* m_elements = nullptr;
    QComboBox* m_fontName = nullptr;
    QComboBox* m_fontSize = nullptr;
    QCheckBox* m_styles[4] = {};
    QPushButton* m_fontColor = nullptr;
    QPushButton* m_backColor = nullptr;
    TConfigSampleGrid* m_sample = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
};

// Opens the dialog on a copy of `config`; true when OK handed it back.
bool ExecuteConfigForm(TConfig& config, const TConfigFormServices& services, QWidget* parent = nullptr);
