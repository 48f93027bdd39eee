/*
 * A settings dialog that edits a working copy of TConfig over three pages, with a sample grid
 * previewing cell colours and fonts. Most widgets write into m_copy through signal lambdas as they
 * change, while ShowCopy pushes m_copy into the widgets with signals blocked, so filling them does
 * not echo back. The two number edits and the font size are checked when the focus leaves them,
 * through eventFilter, and again on OK; Accept assigns the copy back to the real config only when
 * all three checks pass. TConfigSampleGrid holds the same copy by reference, so every change shows
 * at once, and clicking one of its rows picks the element edited on the colours page. The open
 * page and window bounds are kept in a file-scope TDialogMemory between openings.
 */
#include "app/dialogs/ConfigForm.h"

#include "app/common/DialogMemory.h"
#include "app/common/QtMessageService.h"
#include "model/base/MessageService.h"
#include "model/base/Utils.h"
#include "model/document/ColumnValues.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Shared by every form of the process: done stores the page and bounds in it, and the constructor
// restores them.
TDialogMemory Remembered;

// The order ties rows 1 to 4 of the sample grid, the items of the element list and the styles
// arrays of paintEvent and Element(): index i means the same element everywhere.
const char* const kElementNames[4] = {"Данные", "Текущая ячейка", "Выделенная строка", "Поверхностный узел"};
// The preset sizes of the size box; other whole numbers may be typed and are checked by
// CheckFontSize against FontSizeMin and FontSizeMax.
const int kSizes[] = {4, 6, 8, 9, 10, 11, 12, 14, 15, 16, 18, 20};
// In the same order as the m_styles check boxes built in BuildColorsPage.
const TFontStyles kStyleBits[4] = {FontStyle::Bold, FontStyle::Italic, FontStyle::Underline, FontStyle::StrikeOut};

QString NumberError()
{
    return QStringLiteral("Неверно указано число");
}

QIcon ColorGlyph(TColor color)
{
    QPixmap pm(20, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(ColorToQColor(color));
    // Width and height less one keep the 1-pixel black outline inside the 20 by 12 pixmap.
    p.drawRect(0, 0, pm.width() - 1, pm.height() - 1);
    return QIcon(pm);
}

} // namespace

// ---- sample grid --------------------------------------------------------------

TConfigSampleGrid::TConfigSampleGrid(const TConfig& config, QWidget* parent) : QWidget(parent), m_config(config)
{
    setObjectName(QStringLiteral("Sample"));
}

int TConfigSampleGrid::RowHeight(int row) const
{
    // Font line height plus 6 pixels of padding; with ShowDims the header row holds two lines, so
    // at h = 21 it is 2 * 21 - 6 = 36.
    const int h = QFontMetrics(m_config.GridFont()).height() + 6;
    return row == 0 && m_config.ShowDims ? 2 * h - 6 : h;
}

void TConfigSampleGrid::SelectRow(int row)
{
    // Only the data rows 1 to 4 can be selected, never the header; it repaints only when the row
    // really changes.
    if (row >= 1 && row <= 4 && row != m_selected) {
        m_selected = row;
        update();
    }
}

QSize TConfigSampleGrid::sizeHint() const
{
    int h = 0;
    // Five rows, each followed by a 1-pixel gap, plus one more pixel; the width adds 3 pixels for
    // the gaps around two columns.
    for (int r = 0; r < 5; ++r)
        h += RowHeight(r) + 1;
    return QSize(ColumnWidths[0] + ColumnWidths[1] + 3, h + 1);
}

void TConfigSampleGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Window));
    const TCellStyle* styles[4] = {&m_config.DataCell, &m_config.CurCell, &m_config.SelCell, &m_config.SurfacedCell};
    int y = 0;
    for (int row = 0; row < 5; ++row) {
        const int h = RowHeight(row);
        int x = 0;
        for (int col = 0; col < 2; ++col) {
            const QRect cell(x, y, ColumnWidths[col], h);
            // The header row and the first column are fixed cells in the button colour; only
            // column 1 of rows 1 to 4 shows an element's style.
            const bool fixed = row == 0 || col == 0;
            QString text;
            if (fixed) {
                p.fillRect(cell, pal.color(QPalette::Button));
                p.setPen(pal.color(QPalette::WindowText));
                p.setFont(m_config.GridFont());
                if (row == 0 && col == 1)
                    text = m_config.ShowDims ? QStringLiteral("Заголовок\n[размерность]") : QStringLiteral("Заголовок");
                else if (row > 0)
                    text = QString::number(row);
            } else {
                // row - 1 turns rows 1 to 4 into element indexes 0 to 3.
                const TCellStyle& s = *styles[row - 1];
                p.fillRect(cell, ColorToQColor(s.Background));
                p.setPen(ColorToQColor(s.FontColor));
                p.setFont(m_config.GridFont(s.Style));
                text = QString::fromUtf8(kElementNames[row - 1]);
            }
            p.drawText(cell.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop, text);
            x += ColumnWidths[col] + 1;
        }
        // A dotted frame marks only the data cell of the selected row.
        if (row == m_selected) {
            p.setPen(QPen(pal.color(QPalette::WindowText), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(ColumnWidths[0] + 1, y, ColumnWidths[1] - 1, h - 1);
        }
        // paintEvent, sizeHint and mousePressEvent step y the same way (row height plus a 1-pixel
        // gap) and must stay in step.
        y += h + 1;
    }
}

void TConfigSampleGrid::mousePressEvent(QMouseEvent* event)
{
    int y = 0;
    for (int row = 0; row < 5; ++row) {
        const int h = RowHeight(row);
        // A click on the header emits nothing and returns; a click below the last row falls out of
        // the loop with nothing emitted.
        if (event->position().y() >= y && event->position().y() < y + h) {
            if (row > 0)
                Q_EMIT ElementClicked(row - 1);
            return;
        }
        y += h + 1;
    }
}

// ---- the dialog -----------------------------------------------------------------

TConfigForm::TConfigForm(TConfig& config, TConfigFormServices services, QWidget* parent)
    : QDialog(parent), m_config(config), m_copy(config.Environment()), m_services(std::move(services))
{
    m_services.Messages = &GivenMessages(m_services.Messages, "ConfigForm");
    // The copy is built with the config's environment and then takes all its values; edits go only
    // into it until Accept.
    m_copy.Assign(config);
    setWindowTitle(QStringLiteral("Настройка программы"));
    setProperty("helpContext", HelpContext);
    // Real folder and colour dialogs are used unless services were given; the colour service
    // returns nullopt on cancel, which ChooseElementColor takes as no change.
    if (!m_services.ChooseFolder)
        m_services.ChooseFolder = [](QWidget* parent, const QString& prompt, const QString& start) {
            return QFileDialog::getExistingDirectory(parent, prompt, start);
        };
    if (!m_services.ChooseColor)
        m_services.ChooseColor = [](QWidget* parent, QPoint, TColor current) -> std::optional<TColor> {
            const QColor c = QColorDialog::getColor(ColorToQColor(current), parent);
            if (!c.isValid())
                return std::nullopt;
            return QColorToColor(c);
        };

    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("Pages"));
    layout->addWidget(m_pages);
    auto* parameters = new QWidget;
    auto* graphics = new QWidget;
    auto* colors = new QWidget;
    m_pages->addTab(parameters, QStringLiteral("&Параметры"));
    m_pages->addTab(graphics, QStringLiteral("&Графика"));
    m_pages->addTab(colors, QStringLiteral("&Цвета"));
    BuildParametersPage(parameters);
    BuildGraphicsPage(graphics);
    BuildColorsPage(colors);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("&ОК"));
    m_ok->setObjectName(QStringLiteral("OkButton"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("О&тмена"));
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_help = new QPushButton(QStringLiteral("&Справка"));
    m_help->setObjectName(QStringLiteral("HelpButton"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_help);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &TConfigForm::Accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_help, &QPushButton::clicked, this, [this] {
        if (m_services.ShowHelp)
            m_services.ShowHelp(HelpContextNow());
    });

    // Called after all three pages are built, since it fills widgets on every page.
    ShowCopy();

    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        // Each page sets its own help context, which the help button reads through HelpContextNow.
        if (page >= 0 && page < 3)
            setProperty("helpContext", PageHelpContexts[page]);
    });
    {
        // The remembered page comes back without taking over the help context.
        const QSignalBlocker b(m_pages);
        m_pages->setCurrentIndex(Remembered.Page(m_pages->count()));
    }
    Remembered.RestoreBounds(this);
}

TConfigForm::~TConfigForm() = default;

int TConfigForm::HelpContextNow() const
{
    return property("helpContext").toInt();
}

void TConfigForm::BuildParametersPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);

    auto* general = new QGroupBox(QStringLiteral(" &Общие "));
    auto* g = new QVBoxLayout(general);
    m_rememberLastFile = new QCheckBox(QStringLiteral("Помнить последний &файл"));
    m_rememberLastFile->setObjectName(QStringLiteral("RememberLastFile"));
    m_showDims = new QCheckBox(QStringLiteral("&Размерности в заголовке"));
    m_showDims->setObjectName(QStringLiteral("ShowDims"));
    m_showWarnings = new QCheckBox(QStringLiteral("Показывать пре&дупреждения"));
    m_showWarnings->setObjectName(QStringLiteral("ShowWarnings"));
    for (QCheckBox* b : {m_rememberLastFile, m_showDims, m_showWarnings})
        g->addWidget(b);
    layout->addWidget(general);

    auto* files = new QGroupBox(QStringLiteral(" Размещение файлов  "));
    auto* f = new QFormLayout(files);
    // Each folder row is a label, an edit and a browse button; the button's lambda holds its own
    // copy of the edit pointer, and a cancelled choice leaves the text unchanged.
    auto folderRow = [&](const QString& label, const char* name, QLineEdit*& edit, const QString& prompt) {
        edit = new QLineEdit;
        edit->setObjectName(QLatin1String(name));
        auto* browse = new QPushButton(QStringLiteral("..."));
        browse->setObjectName(QLatin1String(name) + QStringLiteral("Browse"));
        browse->setToolTip(QStringLiteral("Пролистать"));
        browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12);
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(browse);
        auto* l = new QLabel(label);
        l->setBuddy(edit);
        f->addRow(l, row);
        QLineEdit* target = edit;
        connect(browse, &QPushButton::clicked, this, [this, target, prompt] {
            const QString chosen = m_services.ChooseFolder(this, prompt, target->text());
            if (!chosen.isEmpty())
                target->setText(chosen);
        });
    };
    folderRow(QStringLiteral("&исходные данные"), "SourcePath", m_sourcePath,
              QStringLiteral("Укажите расположение файлов с исходными данными"));
    folderRow(QStringLiteral("&базы данных"), "DBPath", m_dbPath,
              QStringLiteral("Укажите расположение файлов баз данных, содержащих характеристики оборудования"));
    layout->addWidget(files);

    auto numberGroup = [&](const QString& title, const QString& label, const char* name, QLineEdit*& edit) {
        auto* group = new QGroupBox(title);
        auto* row = new QHBoxLayout(group);
        edit = new QLineEdit;
        edit->setObjectName(QLatin1String(name));
        auto* l = new QLabel(label);
        // One line: the window widens to the caption rather than break it.
        l->setWordWrap(false);
        l->setBuddy(edit);
        row->addWidget(l, 1);
        row->addWidget(edit);
        // The filter sends key presses and focus loss of the edit to eventFilter, which screens
        // characters and checks the number when the focus leaves.
        edit->installEventFilter(this);
        layout->addWidget(group);
    };
    numberGroup(QStringLiteral(" Расчет  "),
                QStringLiteral("Допустимая разница давлений на входе редукторов, м. вод. ст"), "MaxDeltaP", m_deltaP);
    numberGroup(QStringLiteral(" Трубопровод  "), QStringLiteral("Коэф. местных сопротивлений"), "DefaultKoefR",
                m_koefR);
    layout->addStretch();

    connect(m_rememberLastFile, &QCheckBox::toggled, this, [this](bool on) { m_copy.RememberLastFile = on; });
    // The header's height depends on ShowDims, so the sample's geometry is updated as well as its
    // picture.
    connect(m_showDims, &QCheckBox::toggled, this, [this](bool on) {
        m_copy.ShowDims = on;
        m_sample->updateGeometry();
        m_sample->update();
    });
    connect(m_showWarnings, &QCheckBox::toggled, this, [this](bool on) { m_copy.ShowWarnings = on; });
}

void TConfigForm::BuildGraphicsPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto spin = [](const char* name, int lo, int hi, int step) {
        auto* s = new QSpinBox;
        s->setObjectName(QLatin1String(name));
        s->setRange(lo, hi);
        s->setSingleStep(step);
        return s;
    };

    auto* topo = new QGroupBox(QStringLiteral(" Топологическая схема "));
    auto* t = new QFormLayout(topo);
    m_lineSmooth = new QCheckBox(QStringLiteral("Использовать сглаживание &линий"));
    m_lineSmooth->setObjectName(QStringLiteral("LineSmooth"));
    m_doubleBuffer = new QCheckBox(QStringLiteral("&Двойная буферизация"));
    m_doubleBuffer->setObjectName(QStringLiteral("DoubleBuffer"));
    m_gridStep3D = spin("GridStep3D", TConfig::GridStepMin, TConfig::GridStepMax, TConfig::GridStepIncrement);
    t->addRow(m_lineSmooth);
    t->addRow(m_doubleBuffer);
    auto* l3 = new QLabel(QStringLiteral("&Шаг координатной сетки, м"));
    l3->setBuddy(m_gridStep3D);
    t->addRow(l3, m_gridStep3D);
    layout->addWidget(topo);

    auto* tech = new QGroupBox(QStringLiteral(" Технологическая схема "));
    auto* s = new QFormLayout(tech);
    m_scale = spin("Scale", TConfig::ScaleMin, TConfig::ScaleMax, TConfig::ScaleIncrement);
    m_scale->setPrefix(QStringLiteral("1:"));
    m_gridStep2D = spin("GridStep2D", TConfig::GridStepMin, TConfig::GridStepMax, TConfig::GridStepIncrement);
    auto* ls = new QLabel(QStringLiteral("&Масштаб вывода"));
    ls->setBuddy(m_scale);
    s->addRow(ls, m_scale);
    auto* l2 = new QLabel(QStringLiteral("Ш&аг координатной сетки, м"));
    l2->setBuddy(m_gridStep2D);
    s->addRow(l2, m_gridStep2D);
    layout->addWidget(tech);
    layout->addStretch();

    connect(m_lineSmooth, &QCheckBox::toggled, this, [this](bool on) { m_copy.LineSmooth = on; });
    connect(m_doubleBuffer, &QCheckBox::toggled, this, [this](bool on) {
        m_copy.DoubleBuffer = on;
        // The message shows only when the box differs from the saved value and at least one 3D
        // window is open; Accept then closes those windows, and ticking back to the saved value
        // shows nothing.
        if (on != m_config.DoubleBuffer && m_services.Count3DWindows && m_services.Count3DWindows() > 0)
            m_services.Messages->Show(QStringLiteral("Сообщение"),
                                      QStringLiteral("При изменении этого параметра после нажатия кнопки OK\r\n"
                                                     "все окна с топологическими схемами будут закрыты"),
                                      TMessageIcon::Information, TMessageButtons::Ok);
    });
    // The spin boxes already keep their ranges, so these values need no check on OK.
    connect(m_gridStep3D, &QSpinBox::valueChanged, this, [this](int v) { m_copy.GridStep3D = v; });
    connect(m_scale, &QSpinBox::valueChanged, this, [this](int v) { m_copy.Scale = v; });
    connect(m_gridStep2D, &QSpinBox::valueChanged, this, [this](int v) { m_copy.GridStep2D = v; });
}

void TConfigForm::BuildColorsPage(QWidget* page)
{
    auto* layout = new QGridLayout(page);

    auto* elementLabel = new QLabel(QStringLiteral("&Элемент"));
    m_elements = new QListWidget;
    m_elements->setObjectName(QStringLiteral("Element"));
    for (const char* n : kElementNames)
        m_elements->addItem(QString::fromUtf8(n));
    elementLabel->setBuddy(m_elements);

    auto* fontLabel = new QLabel(QStringLiteral("&Шрифт"));
    m_fontName = new QComboBox;
    m_fontName->setObjectName(QStringLiteral("FontName"));
    m_fontName->addItems(QFontDatabase::families());
    fontLabel->setBuddy(m_fontName);

    auto* sizeLabel = new QLabel(QStringLiteral("&Размер"));
    m_fontSize = new QComboBox;
    m_fontSize->setObjectName(QStringLiteral("FontSize"));
    m_fontSize->setEditable(true);
    // With NoInsert a typed size is not added to the list; the text is read and checked by
    // CheckFontSize.
    m_fontSize->setInsertPolicy(QComboBox::NoInsert);
    for (int s : kSizes)
        m_fontSize->addItem(QString::number(s));
    m_fontSize->installEventFilter(this);
    // Key presses go to the combo box's inner line edit, so the filter sits on both; the focus-out
    // check in eventFilter looks only at the combo box itself.
    m_fontSize->lineEdit()->installEventFilter(this);
    sizeLabel->setBuddy(m_fontSize);

    auto* style = new QGroupBox(QStringLiteral("Стиль"));
    auto* st = new QGridLayout(style);
    const char* styleNames[4] = {"&Полужирный", "&Курсив", "Под&черкнутый", "Перече&ркнутый"};
    const char* styleObjects[4] = {"Bold", "Italic", "Underline", "StrikeOut"};
    for (int i = 0; i < 4; ++i) {
        m_styles[i] = new QCheckBox(QString::fromUtf8(styleNames[i]));
        m_styles[i]->setObjectName(QLatin1String(styleObjects[i]));
        st->addWidget(m_styles[i], i, 0);
        const TFontStyles bit = kStyleBits[i];
        connect(m_styles[i], &QCheckBox::toggled, this, [this, bit](bool on) {
            TCellStyle& e = Element();
            // Sets or clears only this check box's bit in the current element's style, leaving the
            // other bits as they are.
            e.Style = on ? TFontStyles(e.Style | bit) : TFontStyles(e.Style & ~bit);
            m_sample->update();
        });
    }
    m_fontColor = new QPushButton(QStringLiteral("Шрифт"));
    m_fontColor->setObjectName(QStringLiteral("FontColor"));
    m_backColor = new QPushButton(QStringLiteral("Фон"));
    m_backColor->setObjectName(QStringLiteral("BackColor"));
    st->addWidget(m_fontColor, 0, 1);
    st->addWidget(m_backColor, 1, 1);

    auto* reset = new QPushButton(QStringLiteral("&Сброс"));
    reset->setObjectName(QStringLiteral("Reset"));
    // The sample gets m_copy by reference, so it always paints the current edits.
    m_sample = new TConfigSampleGrid(m_copy);

    layout->addWidget(elementLabel, 0, 0);
    layout->addWidget(m_elements, 1, 0, 3, 1);
    layout->addWidget(fontLabel, 0, 1);
    layout->addWidget(m_fontName, 1, 1);
    layout->addWidget(sizeLabel, 0, 2);
    layout->addWidget(m_fontSize, 1, 2);
    layout->addWidget(style, 2, 1, 1, 2);
    layout->addWidget(reset, 3, 2);
    layout->addWidget(m_sample, 4, 0, 1, 3);

    connect(m_elements, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < 4) {
            m_element = row;
            ShowElement();
        }
    });
    // A click on the sample sets the list row, whose currentRowChanged then sets m_element and
    // calls ShowElement.
    connect(m_sample, &TConfigSampleGrid::ElementClicked, this, [this](int row) { m_elements->setCurrentRow(row); });
    connect(m_fontName, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        if (!name.isEmpty()) {
            m_copy.Font = name;
            m_sample->updateGeometry();
            m_sample->update();
        }
    });
    // activated fires only when the user picks from the list, not for programmatic changes; a
    // typed size is taken by CheckFontSize instead.
    connect(m_fontSize, &QComboBox::activated, this, [this](int index) {
        m_copy.Fontsize = m_fontSize->itemText(index).toInt();
        m_sample->updateGeometry();
        m_sample->update();
    });
    connect(m_fontColor, &QPushButton::clicked, this, [this] { ChooseElementColor(false); });
    connect(m_backColor, &QPushButton::clicked, this, [this] { ChooseElementColor(true); });
    connect(reset, &QPushButton::clicked, this, &TConfigForm::ResetColors);
}

void TConfigForm::ShowCopy()
{
    // Blocking these signals keeps filling the widgets from writing back into the copy or showing
    // the double-buffer message; the line edits have no change handlers and need no blocker.
    const QSignalBlocker b1(m_rememberLastFile), b2(m_showDims), b3(m_showWarnings), b4(m_lineSmooth),
        b5(m_doubleBuffer), b6(m_gridStep3D), b7(m_scale), b8(m_gridStep2D);
    m_rememberLastFile->setChecked(m_copy.RememberLastFile);
    m_showDims->setChecked(m_copy.ShowDims);
    m_showWarnings->setChecked(m_copy.ShowWarnings);
    // Up to 15 significant digits in the current locale, so 0.5 reads "0,5" where the decimal
    // separator is a comma.
    m_deltaP->setText(QLocale().toString(m_copy.MaxDeltaP, 'g', 15));
    m_koefR->setText(QLocale().toString(m_copy.DefaultKoefR, 'g', 15));
    m_sourcePath->setText(m_copy.SourcePath.AfterReboot);
    m_dbPath->setText(m_copy.DBPath.AfterReboot);
    m_lineSmooth->setChecked(m_copy.LineSmooth);
    m_doubleBuffer->setChecked(m_copy.DoubleBuffer);
    m_gridStep3D->setValue(m_copy.GridStep3D);
    m_scale->setValue(m_copy.Scale);
    m_gridStep2D->setValue(m_copy.GridStep2D);
    ShowFont();
    // Element 0 is chosen with the list's signal blocked; ShowElement then brings the style boxes
    // and the sample in line.
    m_element = 0;
    {
        const QSignalBlocker b(m_elements);
        m_elements->setCurrentRow(0);
    }
    ShowElement();
}

void TConfigForm::ShowFont()
{
    const QSignalBlocker b1(m_fontName), b2(m_fontSize);
    // An exact, case-sensitive match, so a name differing only in case is added as an entry of its
    // own.
    int index = m_fontName->findText(m_copy.Font, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0) {
        // A font this desktop lacks still shows under its own name.
        m_fontName->addItem(m_copy.Font);
        index = m_fontName->count() - 1;
    }
    m_fontName->setCurrentIndex(index);
    const QString size = QString::number(m_copy.Fontsize);
    // A size that is not among the presets leaves the index as it is, and the edit text still
    // shows the number.
    const int sizeIndex = m_fontSize->findText(size);
    if (sizeIndex >= 0)
        m_fontSize->setCurrentIndex(sizeIndex);
    m_fontSize->setEditText(size);
}

TCellStyle& TConfigForm::Element()
{
    TCellStyle* styles[4] = {&m_copy.DataCell, &m_copy.CurCell, &m_copy.SelCell, &m_copy.SurfacedCell};
    // The clamp keeps the index inside the four styles even if m_element were ever out of 0 to 3.
    return *styles[std::clamp(m_element, 0, 3)];
}

void TConfigForm::ShowElement()
{
    const TCellStyle& e = Element();
    for (int i = 0; i < 4; ++i) {
        const QSignalBlocker b(m_styles[i]);
        m_styles[i]->setChecked(e.Style & kStyleBits[i]);
    }
    m_fontColor->setIcon(ColorGlyph(e.FontColor));
    m_backColor->setIcon(ColorGlyph(e.Background));
    // The colour is also kept as a number in a property of the button, readable without the icon.
    m_fontColor->setProperty("glyphColor", uint(e.FontColor));
    m_backColor->setProperty("glyphColor", uint(e.Background));
    m_sample->SelectRow(m_element + 1);
    m_sample->update();
}

void TConfigForm::ChooseElementColor(bool background)
{
    QPushButton* button = background ? m_backColor : m_fontColor;
    TCellStyle& e = Element();
    TColor& target = background ? e.Background : e.FontColor;
    const std::optional<TColor> chosen =
        m_services.ChooseColor(this, button->mapToGlobal(QPoint(0, button->height())), target);
    if (!chosen)
        return;
    target = *chosen;
    ShowElement();
}

void TConfigForm::ResetColors()
{
    if (m_services.Messages->Show(QStringLiteral("Подтверждение"),
                                  QStringLiteral("Установить все цвета и стили в соответствии с умолчаниями?"),
                                  TMessageIcon::Question, TMessageButtons::YesNo)
        != TMessageAnswer::Yes)
        return;
    // Default colours may change the font and its size too, so the font widgets, the element view
    // and the sample's geometry are all refreshed.
    m_copy.SetDefaultColors();
    ShowFont();
    ShowElement();
    m_sample->updateGeometry();
}

double TConfigForm::ParseNumber(const QString& text, bool* ok) const
{
    const std::optional<double> v = TryReadNumber(text);
    if (ok)
        *ok = v.has_value();
    // Text that does not parse gives 0, with ok set false.
    return v.value_or(0);
}

void TConfigForm::RaiseError(QWidget* focus, const QString& text)
{
    // Switches to the page holding the offending widget so it can take the focus.
    for (int page = 0; page < m_pages->count(); ++page) {
        if (m_pages->widget(page)->isAncestorOf(focus))
            m_pages->setCurrentIndex(page);
    }
    // While m_raising is set, the focus-out caused by moving the focus is not checked again, which
    // would raise a second message.
    m_raising = true;
    focus->setFocus(Qt::OtherFocusReason);
    m_raising = false;
    if (auto* edit = qobject_cast<QLineEdit*>(focus))
        edit->selectAll();
    m_services.Messages->Show(ProgramCaption(), text, TMessageIcon::Error, TMessageButtons::Ok);
}

bool TConfigForm::CheckDeltaP()
{
    bool ok = false;
    const double v = ParseNumber(m_deltaP->text(), &ok);
    if (!ok) {
        RaiseError(m_deltaP, NumberError());
        return false;
    }
    // Written as a negation so NaN also fails; the limits come from TConfig, the message names 0
    // to 20.
    if (!(v >= TConfig::DeltaPMin && v <= TConfig::DeltaPMax)) {
        RaiseError(m_deltaP, QStringLiteral("Разница давлений должна лежать в пределах от 0 до 20 м.вод.ст."));
        return false;
    }
    m_copy.MaxDeltaP = v;
    return true;
}

bool TConfigForm::CheckKoefR()
{
    bool ok = false;
    const double v = ParseNumber(m_koefR->text(), &ok);
    if (!ok) {
        RaiseError(m_koefR, NumberError());
        return false;
    }
    if (!(v >= TConfig::KoefRMin && v <= TConfig::KoefRMax)) {
        RaiseError(m_koefR, QStringLiteral("Коэффициент местных сопротивлений может принимать значения от 1 до 2"));
        return false;
    }
    m_copy.DefaultKoefR = v;
    return true;
}

bool TConfigForm::CheckFontSize()
{
    int v = 0;
    try {
        // ReadWholeNumber throws EConvertError for text that is no whole number or lies outside
        // FontSizeMin to FontSizeMax.
        v = ReadWholeNumber(m_fontSize->currentText(), TConfig::FontSizeMin, TConfig::FontSizeMax);
    } catch (const EConvertError&) {
        RaiseError(m_fontSize, NumberError());
        return false;
    }
    // A typed value equal to a preset also selects that entry, quietly, so the list and the text
    // agree.
    const int index = m_fontSize->findText(QString::number(v));
    if (index >= 0 && index != m_fontSize->currentIndex()) {
        const QSignalBlocker b(m_fontSize);
        m_fontSize->setCurrentIndex(index);
    }
    m_copy.Fontsize = v;
    m_sample->updateGeometry();
    m_sample->update();
    return true;
}

bool TConfigForm::eventFilter(QObject* watched, QEvent* event)
{
    const bool sizeBox = watched == m_fontSize || watched == m_fontSize->lineEdit();
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys without printable text, such as arrows or backspace, pass untouched.
        if (text.isEmpty() || !text[0].isPrint())
            return false;
        if (sizeBox)
            return !text[0].isDigit();
        // As in the grids: comma and point both give the separator. A sign or
        // an exponent passes, so that the check names what is wrong.
        const QChar c = FilterNumberKey(text[0], true, QStringLiteral("-+eE"));
        // A null character from FilterNumberKey means the key is refused.
        if (c.isNull())
            return true;
        // When the filter maps the key to another character, such as a point to the separator,
        // that character is inserted by hand and the original key swallowed.
        if (c != text[0]) {
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                edit->insert(QString(c));
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::FocusOut && (watched == m_deltaP || watched == m_koefR || watched == m_fontSize)) {
        // Leaving the edit checks it, unless the window itself lost the focus
        // or a click went to a button that checks everything (OK) or drops
        // it (Cancel, Help).
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* next = QApplication::focusWidget();
        const bool toButton = (next == m_ok || next == m_cancel || next == m_help)
            && (reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason);
        // No check when the focus is being moved by RaiseError, when the window or a popup took
        // the focus, when a click or shortcut went to OK, Cancel or Help, or when the dialog is
        // hidden.
        if (m_raising || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || toButton
            || !isVisible())
            return false;
        // Focus going to a widget outside this dialog skips the check as well.
        if (next && !isAncestorOf(next))
            return false;
        // The result is not used here; on failure RaiseError has already put the focus back on the
        // field.
        if (watched == m_deltaP)
            CheckDeltaP();
        else if (watched == m_koefR)
            CheckKoefR();
        else
            CheckFontSize();
    }
    return QDialog::eventFilter(watched, event);
}

void TConfigForm::Accept()
{
    // Checked in order and stopping at the first failure, which keeps the focus on that field;
    // each passing check also stores its value in the copy.
    if (!CheckDeltaP() || !CheckKoefR() || !CheckFontSize())
        return;
    m_copy.SourcePath.AfterReboot = m_sourcePath->text();
    m_copy.DBPath.AfterReboot = m_dbPath->text();
    // Open 3D windows are closed before the new settings are assigned, and only when double
    // buffering changed.
    if (m_copy.DoubleBuffer != m_config.DoubleBuffer && m_services.Close3DWindows)
        m_services.Close3DWindows();
    m_config.Assign(m_copy);
    accept();
}

void TConfigForm::done(int result)
{
    // accept and reject both end here, so the page and bounds are remembered whether the dialog is
    // confirmed or cancelled.
    Remembered.Keep(this, m_pages->currentIndex());
    QDialog::done(result);
}

bool ExecuteConfigForm(TConfig& config, const TConfigFormServices& services, QWidget* parent)
{
    TConfigForm form(config, services, parent);
    // True only when Accept passed all checks and assigned the copy to config.
    return form.exec() == QDialog::Accepted;
}
