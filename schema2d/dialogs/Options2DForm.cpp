/*
 * Runs a modal settings dialog for the 2D schema over a TOptionsSession, which holds working
 * parameters and an edited colour set. It has three pages: common ruler and label options,
 * per-element colours, fonts and figures with a clickable sample picture, and font and thickness
 * scale limits. Control handlers write straight into the session through m_current or WorkParams,
 * and the m_filling flag stops those writes while RefreshElement is loading values into the
 * controls. Every colour edit goes through Edited, which redraws the sample and calls the
 * UpdateSchema service only while preview is on. On OK, done validates the limits and confirms the
 * session; on any other result it cancels, then drops the session, and the destructor cancels any
 * preview still open.
 */
#include "schema2d/dialogs/Options2DForm.h"

#include "app/common/Application.h"
#include "app/common/ControlUtils.h"
#include "app/common/Help.h"
#include "app/common/QtMessageService.h"
#include "app/common/SelectColorUnit.h"
#include "model/base/FontStyle.h"
#include "model/base/NumberText.h"
#include "model/base/Utils.h"
#include "model/canvas/Canvas.h"
#include "model/canvas/FontSubstitutes.h"
#include "model/canvas/PainterCanvas.h"
#include "model/document/ColumnValues.h"
#include "model/settings/Config.h"
#include "schema2d/dialogs/ModalResult.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Selectors passed to ChooseColor; any value other than ColorBack or ColorBorder is handled as the
// font colour.
enum { ColorBack, ColorBorder, ColorFont };

// Inset given to PaintColorButtonGlyph for each of the three swatches.
constexpr int SwatchMargin = 2;
const QSize ColorButtonSize(36, 22);

// A fixed size keeps the three swatch buttons identical, and StrongFocus lets Tab reach them as
// well as clicks.
QToolButton* ColorButton(QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setFixedSize(ColorButtonSize);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

// The filter alternates description and pattern around '|'; only the even-indexed descriptions are
// kept, because a Qt name filter takes its patterns from the parentheses inside each description.
// A trailing unpaired part is dropped: LoadFilter splits into four parts and gives two
// descriptions, SaveFilter splits into two and gives one.
QStringList FilterDescriptions(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList descriptions;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        descriptions << parts[i];
    return descriptions;
}

// Default chooser used when the services supply none. It returns an empty string on cancel or when
// nothing is selected, and callers read that as "no file"; in save mode a name typed without a
// suffix gets ".cl".
QString QtChooseFile(QWidget* parent, bool save, const QString& filter, const QString& folder)
{
    QFileDialog dialog(parent,
                       save ? QStringLiteral("Сохранить профиль") : QStringLiteral("Загрузить профиль"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("cl"));
    dialog.setNameFilters(FilterDescriptions(filter));
    dialog.setDirectory(folder);
    // The user's profiles and those the installation ships, side by side.
    QList<QUrl> places = dialog.sidebarUrls();
    // Each folder is added once, and only if it exists as a directory; cleanPath normalises
    // separators so that the same folder compares equal to an entry already in the sidebar.
    for (const QString& f : {folder, TOptionsForm::InstalledSchemesFolder()}) {
        const QUrl place = QUrl::fromLocalFile(QDir::cleanPath(f));
        if (!places.contains(place) && QFileInfo(f).isDir())
            places << place;
    }
    dialog.setSidebarUrls(places);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// The installed families and the Windows names the program's settings and
// profiles use, which resolve to installed faces of the same metrics.
QStringList ScreenFontNames()
{
    // Substitute names are added only when no installed family already has that exact name. The
    // case-insensitive sort mixes both kinds, and a profile font missing from this list matches
    // nothing in RefreshElement's exact lookup.
    QStringList names = QFontDatabase::families();
    for (const TFontSubstitute& s : FontSubstitutes())
        if (!names.contains(QLatin1String(s.Name)))
            names << QString::fromLatin1(s.Name);
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace

// ---- the sample picture ------------------------------------------------------------------

class TOptionsSampleBox : public QWidget {
public:
    // The box is fixed to the sample image's dimensions, so the image is drawn 1:1 and click
    // positions are already in image coordinates when they reach SampleClicked.
    TOptionsSampleBox(TOptionsForm& form, QWidget* parent) : QWidget(parent), m_form(form)
    {
        setObjectName(QStringLiteral("SampleBox"));
        setFixedSize(TOptionsSample::Width, TOptionsSample::Height);
    }

protected:
    // Only draws the image cached on the form; RepaintSample rebuilds it and then schedules this
    // repaint.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, m_form.SampleImage());
    }
    // Other mouse buttons are ignored.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_form.SampleClicked(event->position().toPoint());
    }

private:
    TOptionsForm& m_form;
};

// ---- the limit fields -------------------------------------------------------------------------

bool TLimitEdit::Accepts(QChar c)
{
    // Return and newline are let through so Enter still reaches the edit. Any other character is
    // allowed only when FilterNumberKey maps it to a non-null character.
    if (c == u'\r' || c == u'\n')
        return true;
    return !FilterNumberKey(c, true).isNull();
}

// Characters below 0x20 and DEL are never filtered. The first rejected printable character accepts
// the event and returns, so the key is neither inserted into the edit nor passed to the dialog.
void TLimitEdit::keyPressEvent(QKeyEvent* event)
{
    // Typed characters only: arrows, Delete and shortcuts pass.
    for (QChar c : event->text()) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F && !Accepts(c)) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

// ---- the dialog ---------------------------------------------------------------------------------

int& TOptionsForm::LastPage()
{
    // A function-local static keeps the page for the whole process: done stores it and the next
    // dialog's constructor reopens on it.
    static int page = 0;
    return page;
}

QString TOptionsForm::LoadFilter()
{
    // Pairs of description and pattern joined by '|', which FilterDescriptions splits; the second
    // pair lets any file be opened.
    return QStringLiteral("Цветовые схемы \"Тарнувеля\" (*.cl)|*.cl|Все файлы (*.*)|*.*");
}

QString TOptionsForm::SaveFilter()
{
    return QStringLiteral("Цветовые схемы \"Тарнувеля\" (*.cl)|*.cl");
}

QString TOptionsForm::SchemesFolder()
{
    // The user's folder is created on every call, so the file dialog can open in it.
    const QString folder = UserSchemesFolder(EnvironmentInForce().DocumentsFolder);
    QDir().mkpath(folder);
    return folder;
}

QString TOptionsForm::InstalledSchemesFolder()
{
    // This folder is not created here; QtChooseFile lists it in the sidebar only when it exists.
    return ::InstalledSchemesFolder(EnvironmentInForce().ProgramFolder);
}

// The pages are built before ShowLimits, SelectElement and ShowCommon because those write into
// their controls. SelectElement(0) also sets m_current before any colour handler can run. The
// clamp keeps the remembered page inside the tab range.
TOptionsForm::TOptionsForm(TColors2D& colors, TParams2D& params, TOptionsServices services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services)),
      m_session(std::make_unique<TOptionsSession>(colors, params))
{
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Настройки"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    SetHelpContext(this, HelpContext);

    m_pages = new QTabWidget(this);
    m_pages->addTab(CreateCommonPage(), QStringLiteral("Общие"));
    m_pages->addTab(CreateColorsPage(), QStringLiteral("Цвета и шрифты"));
    m_pages->addTab(CreateScalePage(), QStringLiteral("Масштабирование"));

    m_reset = new QPushButton(QStringLiteral("&Сброс"), this);
    m_ok = new QPushButton(QStringLiteral("&ОК"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("О&тмена"), this);
    m_help = new QPushButton(QStringLiteral("С&правка"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_reset);
    buttons->addStretch();
    for (QPushButton* b : {m_ok, m_cancel, m_help})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    // With a fixed size constraint the dialog always takes its layout's size hint and cannot be
    // resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);

    connect(m_reset, &QPushButton::clicked, this, [this] { Reset(); });
    // Both buttons go through the overridden done. Escape and the close box reach it as
    // QDialog::Rejected (0), which done also treats as a cancel and reports as mrCancel.
    connect(m_ok, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(m_help, &QPushButton::clicked, this, [] { ShowHelp(HelpContext); });

    ShowLimits();
    SelectElement(0);
    ShowCommon();
    m_pages->setCurrentIndex(std::clamp(LastPage(), 0, m_pages->count() - 1));
}

TOptionsForm::~TOptionsForm()
{
    // The controls go after the copies they edit: none may reach them then.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    // Without this, a focus-out on the size box during teardown would still call ApplyTypedSize on
    // a half-destroyed form.
    m_size->removeEventFilter(this);
    m_size->lineEdit()->removeEventFilter(this);
    // Freed without an answer: as Cancel, so no preview outlives the dialog.
    if (m_session && m_session->Preview()) {
        m_session->Cancel();
        UpdateSchema();
    }
}

IMessageService& TOptionsForm::Messages()
{
    return GivenMessages(m_services.Messages, "OptionsForm");
}

QWidget* TOptionsForm::SampleBox() const
{
    // Null until CreateColorsPage has run.
    return m_sampleBox;
}

// The page is created without a parent; addTab reparents it to the tab widget. Units, ruler line
// and hint have no handlers: done reads them only on OK.
QWidget* TOptionsForm::CreateCommonPage()
{
    auto* page = new QWidget;
    auto* ruler = new QGroupBox(QStringLiteral(" Линейка "), page);
    auto* units = new QGroupBox(QStringLiteral(" Единицы измерения "), ruler);
    auto* ul = new QVBoxLayout(units);
    m_units[0] = new QRadioButton(QStringLiteral("пиксели"), units);
    m_units[1] = new QRadioButton(QStringLiteral("сантиметры"), units);
    ul->addWidget(m_units[0]);
    ul->addWidget(m_units[1]);
    m_line = new QCheckBox(QStringLiteral("Линия передвижения мыши на линейках"), ruler);
    auto* rl = new QVBoxLayout(ruler);
    rl->addWidget(units);
    rl->addWidget(m_line);

    m_hint = new QCheckBox(QStringLiteral("Включать подсказку при перемещении устройства"), page);

    // Both combos use the same two entries but mean opposite things. NumbersSideChosen keeps them
    // opposite, so they are tied to `activated`, which fires only on user choice and not on the
    // setCurrentIndex calls that sync them.
    const QStringList sides{QStringLiteral("внизу"), QStringLiteral("вверху")};
    m_numbersSide = new QComboBox(page);
    m_numbersSide->addItems(sides);
    m_resultsSide = new QComboBox(page);
    m_resultsSide->addItems(sides);
    auto* numbersLabel = new QLabel(QStringLiteral("Номера ветвей"), page);
    numbersLabel->setBuddy(m_numbersSide);
    auto* resultsLabel = new QLabel(QStringLiteral("-  результаты"), page);
    resultsLabel->setBuddy(m_resultsSide);
    auto* sidesGrid = new QGridLayout;
    sidesGrid->addWidget(numbersLabel, 0, 0);
    sidesGrid->addWidget(m_numbersSide, 0, 1);
    sidesGrid->addWidget(resultsLabel, 1, 0);
    sidesGrid->addWidget(m_resultsSide, 1, 1);
    sidesGrid->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(ruler);
    layout->addWidget(m_hint);
    layout->addLayout(sidesGrid);
    layout->addStretch();

    connect(m_numbersSide, &QComboBox::activated, this, [this](int i) { NumbersSideChosen(true, i); });
    connect(m_resultsSide, &QComboBox::activated, this, [this](int i) { NumbersSideChosen(false, i); });
    return page;
}

// The tab bar lists only the parts the current element has. Each tab's data is the index of its
// stacked page (0 back, 1 border, 2 font, 3 figure), which must match the order the pages are
// added and the has[] order in RefreshElement.
QWidget* TOptionsForm::CreateColorsPage()
{
    auto* page = new QWidget;
    m_elements = new QComboBox(page);
    m_elements->setObjectName(QStringLiteral("ElementList"));
    for (int i = 0; i < TColors2D::Count; ++i)
        m_elements->addItem(TColors2D::ItemName(i));
    auto* elementLabel = new QLabel(QStringLiteral("&Элемент"), page);
    elementLabel->setBuddy(m_elements);

    m_elementTabs = new QTabBar(page);
    m_elementTabs->setDrawBase(false);
    m_elementTabs->setExpanding(false);
    m_elementPages = new QStackedWidget(page);

    // "Фон"
    auto* back = new QWidget;
    m_backColor = ColorButton(back);
    m_backTransparent = new QCheckBox(QStringLiteral("&Прозрачность"), back);
    auto* bl = new QHBoxLayout(back);
    bl->addWidget(m_backColor);
    bl->addWidget(m_backTransparent);
    bl->addStretch();
    bl->setAlignment(Qt::AlignTop);
    // "Граница"
    auto* border = new QWidget;
    m_borderColor = ColorButton(border);
    m_borderTransparent = new QCheckBox(QStringLiteral("&Прозрачность"), border);
    auto* brl = new QHBoxLayout(border);
    brl->addWidget(m_borderColor);
    brl->addWidget(m_borderTransparent);
    brl->addStretch();
    brl->setAlignment(Qt::AlignTop);
    // "Шрифт"
    auto* font = new QWidget;
    m_fontColor = ColorButton(font);
    m_fontName = new QComboBox(font);
    m_fontName->addItems(ScreenFontNames());
    m_fontName->setMinimumContentsLength(16);
    m_fontName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // NoInsert keeps typed sizes out of the list, so combo item i stays SizeList[i], which the
    // `activated` handler relies on. Without a completer, typed text is not completed to a list
    // entry.
    m_size = new QComboBox(font);
    m_size->setEditable(true);
    m_size->setInsertPolicy(QComboBox::NoInsert);
    m_size->setCompleter(nullptr);
    for (int s : SizeList)
        m_size->addItem(QString::number(s));
    m_size->setMinimumContentsLength(3);
    // The keyboard reaches the box, which hands the keys to its edit.
    m_size->installEventFilter(this);
    m_size->lineEdit()->installEventFilter(this);
    auto* style = new QGroupBox(QStringLiteral(" Стиль "), font);
    auto* sl = new QGridLayout(style);
    const QString styleNames[4] = {QStringLiteral("&Полужирный"), QStringLiteral("&Курсив"),
                                   QStringLiteral("Под&черкнутый"), QStringLiteral("Перече&ркнутый")};
    // The four style bits fill a 2×2 grid by bit / 2 rows and bit % 2 columns, so bit 3 lands in
    // row 1, column 1. The bit order must match the TFontStyles bits that SetStyleBit and
    // RefreshElement use.
    for (int bit = 0; bit < 4; ++bit) {
        m_style[bit] = new QCheckBox(styleNames[bit], style);
        sl->addWidget(m_style[bit], bit / 2, bit % 2);
        connect(m_style[bit], &QCheckBox::toggled, this, [this, bit](bool on) { SetStyleBit(bit, on); });
    }
    auto* fl = new QGridLayout(font);
    fl->addWidget(m_fontColor, 0, 0);
    fl->addWidget(m_fontName, 0, 1);
    fl->addWidget(m_size, 0, 2);
    fl->addWidget(style, 1, 0, 1, 3);
    fl->setRowStretch(2, 1);
    // "Фигура"
    auto* figure = new QWidget;
    m_ellipse = new QRadioButton(QStringLiteral("эллипс"), figure);
    m_rectangle = new QRadioButton(QStringLiteral("прямоугольник"), figure);
    auto* fgl = new QVBoxLayout(figure);
    fgl->addWidget(m_ellipse);
    fgl->addWidget(m_rectangle);
    fgl->addStretch();
    for (QWidget* w : {back, border, font, figure})
        m_elementPages->addWidget(w);

    m_load = new QPushButton(QStringLiteral("&Загрузить профиль"), page);
    m_save = new QPushButton(QStringLiteral("&Сохранить профиль..."), page);
    m_preview = new QCheckBox(QStringLiteral("Предв. просмотр"), page);
    m_sampleBox = new TOptionsSampleBox(*this, page);
    auto* sampleFrame = new QFrame(page);
    sampleFrame->setFrameShape(QFrame::StyledPanel);
    auto* sfl = new QVBoxLayout(sampleFrame);
    sfl->setContentsMargins(1, 1, 1, 1);
    sfl->addWidget(m_sampleBox);

    auto* top = new QHBoxLayout;
    top->addWidget(elementLabel);
    top->addWidget(m_elements, 1);
    auto* files = new QHBoxLayout;
    files->addWidget(m_load);
    files->addWidget(m_save);
    files->addStretch();
    files->addWidget(m_preview);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(m_elementTabs);
    layout->addWidget(m_elementPages);
    layout->addLayout(files);
    layout->addWidget(sampleFrame, 0, Qt::AlignHCenter);

    connect(m_elements, &QComboBox::activated, this, [this](int i) { SelectElement(i); });
    connect(m_elementTabs, &QTabBar::currentChanged, this, [this](int tab) {
        // The bar reports -1 while RefreshElement empties it; that case is skipped.
        if (tab >= 0)
            m_elementPages->setCurrentIndex(m_elementTabs->tabData(tab).toInt());
    });
    connect(m_backColor, &QToolButton::clicked, this, [this] { ChooseColor(ColorBack); });
    connect(m_borderColor, &QToolButton::clicked, this, [this] { ChooseColor(ColorBorder); });
    connect(m_fontColor, &QToolButton::clicked, this, [this] { ChooseColor(ColorFont); });
    connect(m_backTransparent, &QCheckBox::toggled, this, [this](bool on) {
        // m_filling stops RefreshElement's setChecked from writing back into the profile it is
        // loading from.
        if (!m_filling && m_current)
            m_current->TransparentBack = on;
    });
    connect(m_borderTransparent, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling && m_current)
            m_current->TransparentBorder = on;
    });
    connect(m_fontName, &QComboBox::activated, this, [this](int i) {
        // `activated` fires only on user choice. The element must have a font, and i < 0 guards
        // against an empty selection.
        if (m_filling || !m_current || !m_current->HasFont || i < 0)
            return;
        m_current->Font.Name = m_fontName->itemText(i);
        Edited();
    });
    connect(m_size, &QComboBox::activated, this, [this](int i) {
        // Reselecting the current size is not counted as an edit, so the sample and schema are
        // left alone.
        if (m_filling || !m_current || !m_current->HasFont || i < 0 || SizeList[i] == m_current->Font.Size)
            return;
        m_current->Font.Size = SizeList[i];
        Edited();
    });
    // Only the ellipse button is connected. Because the two buttons are exclusive, picking the
    // rectangle toggles the ellipse off, and on == false then selects the rectangle.
    connect(m_ellipse, &QRadioButton::toggled, this, [this](bool on) {
        if (m_filling || !m_current || !m_current->HasFigure)
            return;
        m_current->Figure = on ? TProfile::FigureEllipse : TProfile::FigureRectangle;
        Edited();
    });
    connect(m_preview, &QCheckBox::toggled, this, [this](bool on) { SetPreview(on); });
    connect(m_load, &QPushButton::clicked, this, [this] { LoadProfile(); });
    connect(m_save, &QPushButton::clicked, this, [this] { SaveProfile(); });
    return page;
}

// The thickness maximum is a list of scale steps that can also be typed into; CheckLimits maps the
// typed text back to a step. All four fields get the same fixed 80-pixel width.
QWidget* TOptionsForm::CreateScalePage()
{
    auto* page = new QWidget;
    auto* fonts = new QGroupBox(QStringLiteral(" Пределы масштабирования шрифтов "), page);
    auto* note = new QLabel(QStringLiteral("(номер узла, номер выработки, комментарий, результат)"), fonts);
    m_minFont = new TLimitEdit(fonts);
    m_maxFont = new TLimitEdit(fonts);
    auto* fl = new QGridLayout(fonts);
    fl->addWidget(note, 0, 0, 1, 3);
    fl->addWidget(new QLabel(QStringLiteral("уменьшения (%)"), fonts), 1, 0);
    fl->addWidget(m_minFont, 1, 1);
    fl->addWidget(new QLabel(QStringLiteral("увеличения (%)"), fonts), 2, 0);
    fl->addWidget(m_maxFont, 2, 1);
    fl->setColumnStretch(2, 1);

    auto* thick = new QGroupBox(QStringLiteral(" Пределы масштабирования толщины выработок "), page);
    m_minLim = new TLimitEdit(thick);
    m_maxLim = new QComboBox(thick);
    m_maxLim->setEditable(true);
    m_maxLim->setInsertPolicy(QComboBox::NoInsert);
    m_maxLim->setCompleter(nullptr);
    m_maxLim->setMaxVisibleItems(19);
    m_maxLim->addItems(ScaleStepTexts());
    auto* tl = new QGridLayout(thick);
    tl->addWidget(new QLabel(QStringLiteral("уменьшения (%)"), thick), 0, 0);
    tl->addWidget(m_minLim, 0, 1);
    tl->addWidget(new QLabel(QStringLiteral("увеличения (%)"), thick), 1, 0);
    tl->addWidget(m_maxLim, 1, 1);
    tl->setColumnStretch(2, 1);
    for (QWidget* w : {static_cast<QWidget*>(m_minFont), static_cast<QWidget*>(m_maxFont),
                       static_cast<QWidget*>(m_minLim), static_cast<QWidget*>(m_maxLim)})
        w->setFixedWidth(80);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(fonts);
    layout->addWidget(thick);
    layout->addStretch();
    return page;
}

// ---- showing the values ---------------------------------------------------------------------

void TOptionsForm::ShowCommon()
{
    const TParams2D& w = m_session->WorkParams;
    // Units 0 checks the first radio button; any other value checks the second.
    m_units[w.Units == 0 ? 0 : 1]->setChecked(true);
    m_line->setChecked(w.Line);
    m_hint->setChecked(w.HintVisible);
    // With NumBranchesBottom true, numbers show index 0 and results index 1; with it false, the
    // reverse.
    m_numbersSide->setCurrentIndex(w.NumBranchesBottom ? 0 : 1);
    m_resultsSide->setCurrentIndex(w.NumBranchesBottom ? 1 : 0);
}

void TOptionsForm::ShowLimits()
{
    const TParams2D& w = m_session->WorkParams;
    // The parameters as shown are kept so that CheckLimits can pass them to ReadScaleLimits along
    // with the field texts.
    m_shownLimits.AssignScale(w);
    m_minLim->setText(LimitText(w.MinLimScale));
    m_minFont->setText(LimitText(w.MinFontScale));
    m_maxFont->setText(LimitText(w.MaxFontScale));
    m_maxLim->setCurrentIndex(ScaleStepIndex(w.MaxLimScale));
}

void TOptionsForm::SelectElement(int index)
{
    // An index out of range selects the first or last element; for example, -1 selects element 0.
    m_currentIndex = std::clamp(index, 0, TColors2D::Count - 1);
    m_elements->setCurrentIndex(m_currentIndex);
    RefreshElement();
    RepaintSample();
}

void TOptionsForm::RefreshElement(bool keepPage)
{
    // The stacked page of the current tab is read before the tabs are rebuilt; -1 when the bar is
    // empty.
    const int shownPage =
        m_elementTabs->count() > 0 ? m_elementTabs->tabData(m_elementTabs->currentIndex()).toInt() : -1;
    // m_current is fetched again on every call because SetPreview can change which colour set
    // EditColors returns.
    m_current = &m_session->EditColors().Item(m_currentIndex);
    const TProfile& p = *m_current;
    m_filling = true;
    m_backTransparent->setVisible(p.CanTransparentBack);
    m_backTransparent->setChecked(p.TransparentBack);
    m_borderTransparent->setVisible(p.CanTransparentBorder);
    m_borderTransparent->setChecked(p.TransparentBorder);
    (p.Figure == TProfile::FigureEllipse ? m_ellipse : m_rectangle)->setChecked(true);
    // A name not found exactly gives -1, which leaves the combo with no selection.
    m_fontName->setCurrentIndex(m_fontName->findText(p.Font.Name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    for (int bit = 0; bit < 4; ++bit)
        m_style[bit]->setChecked(p.Font.Style & (1u << bit));
    const QString size = QString::number(p.Font.Size);
    // A size not in SizeList gives -1 and clears the selection; setEditText still shows the
    // number.
    m_size->setCurrentIndex(m_size->findText(size));
    m_size->setEditText(size);

    const bool has[4] = {p.HasBack, p.HasBorder, p.HasFont, p.HasFigure};
    const QString names[4] = {QStringLiteral("Фон"), QStringLiteral("Граница"), QStringLiteral("Шрифт"),
                              QStringLiteral("Фигура")};
    // The tab bar is emptied and refilled with one tab per part the element has, while m_filling
    // is still set.
    while (m_elementTabs->count() > 0)
        m_elementTabs->removeTab(0);
    for (int page = 0; page < 4; ++page) {
        if (!has[page])
            continue;
        const int tab = m_elementTabs->addTab(names[page]);
        m_elementTabs->setTabData(tab, page);
    }
    m_filling = false;
    // With keepPage, the tab showing the same stacked page as before is chosen; otherwise, or when
    // the element lacks that page, the first tab is.
    if (m_elementTabs->count() > 0) {
        int tab = 0;
        for (int i = 0; keepPage && i < m_elementTabs->count(); ++i)
            if (m_elementTabs->tabData(i).toInt() == shownPage)
                tab = i;
        m_elementTabs->setCurrentIndex(tab);
        m_elementPages->setCurrentIndex(m_elementTabs->tabData(tab).toInt());
    }
    PaintSwatches();
}

void TOptionsForm::PaintSwatches()
{
    const TProfile& p = *m_current;
    PaintColorButtonGlyph(m_backColor, SwatchMargin, p.Color);
    PaintColorButtonGlyph(m_borderColor, SwatchMargin, p.BorderColor);
    // The font swatch is black for an element with no font; ChooseColor starts from the same
    // colour.
    PaintColorButtonGlyph(m_fontColor, SwatchMargin, p.HasFont ? p.Font.Color : clBlack);
}

void TOptionsForm::RepaintSample()
{
    // A new RGB32 image is drawn each time. The canvas is scoped so that End runs and the canvas
    // is gone before the box repaints from the image.
    m_sampleImage = QImage(TOptionsSample::Width, TOptionsSample::Height, QImage::Format_RGB32);
    {
        TImageCanvas canvas(m_sampleImage);
        m_sample.Draw(canvas, m_session->EditColors());
        canvas.End();
    }
    // The check covers calls made before the sample box exists.
    if (m_sampleBox)
        m_sampleBox->update();
}

void TOptionsForm::SampleClicked(const QPoint& point)
{
    // The point is handed to the sample, then everything is redrawn so that whatever the click
    // changed is shown.
    m_sample.Click(point.x(), point.y());
    RepaintSample();
}

void TOptionsForm::UpdateSchema()
{
    // The service is optional; with none set, the call does nothing.
    if (m_services.UpdateSchema)
        m_services.UpdateSchema();
}

void TOptionsForm::Edited()
{
    RepaintSample();
    // While preview is off, only the sample shows colour edits and the schema is not told.
    if (m_session->Preview())
        UpdateSchema();
}

// ---- edits ------------------------------------------------------------------------------------

void TOptionsForm::ChooseColor(int which)
{
    // PickColor edits `colour` in place and returns false on cancel, which leaves the profile and
    // swatches unchanged.
    if (!m_current)
        return;
    TProfile& p = *m_current;
    QToolButton* button = which == ColorBack     ? m_backColor
                          : which == ColorBorder ? m_borderColor
                                                 : m_fontColor;
    TColor colour = which == ColorBack     ? p.Color
                    : which == ColorBorder ? p.BorderColor
                                           : (p.HasFont ? p.Font.Color : clBlack);
    if (!PickColor(colour, BelowLeftOf(button)))
        return;
    if (which == ColorBack)
        p.Color = colour;
    else if (which == ColorBorder)
        p.BorderColor = colour;
    else
        p.Font.Color = colour;
    PaintSwatches();
    Edited();
}

void TOptionsForm::SetStyleBit(int bit, bool on)
{
    if (m_filling || !m_current)
        return;
    // Bit 2 gives mask 4: on ORs it into the style, off clears it.
    const TFontStyles mask = TFontStyles(1u << bit);
    m_current->Font.Style = on ? (m_current->Font.Style | mask) : (m_current->Font.Style & ~mask);
    Edited();
}

bool TOptionsForm::ApplyTypedSize()
{
    // The guard stops re-entry: the error box takes focus, and the resulting FocusOut would run
    // this check again while the first run is still handling the error.
    if (m_sizeChecking || !m_current)
        return true;
    const QString text = m_size->currentText();
    int size = 0;
    bool ok = true;
    // ReadWholeNumber throws EConvertError for text that is not a whole number between 1 and
    // MaxFontPoints; that is the only failure path.
    try {
        // A size under one point would leave the texts invisible.
        size = ReadWholeNumber(text, 1, MaxFontPoints);
    } catch (const EConvertError&) {
        ok = false;
    }
    if (!ok) {
        m_sizeChecking = true;
        Messages().Show(ProgramCaption(), QStringLiteral("Некорректное значение"), TMessageIcon::Error,
                        TMessageButtons::Ok);
        // On failure, the box goes back to the profile's size, keeps focus and has its text
        // selected for retyping; false is returned only here.
        const QString previous = QString::number(m_current->Font.Size);
        m_size->setCurrentIndex(m_size->findText(previous));
        m_size->setEditText(previous);
        m_size->setFocus(Qt::OtherFocusReason);
        m_size->lineEdit()->selectAll();
        m_sizeChecking = false;
        return false;
    }
    // A valid size is stored only when the element has a font and the size changed.
    if (m_current->HasFont && size != m_current->Font.Size) {
        m_current->Font.Size = size;
        Edited();
    }
    return true;
}

bool TOptionsForm::eventFilter(QObject* watched, QEvent* event)
{
    // Both the box and its inner edit are watched, because keys and focus changes reach either
    // one.
    if (watched == m_size || watched == m_size->lineEdit()) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ApplyTypedSize();
                // Consuming Return and Enter keeps them from triggering the default OK button, so
                // Enter only applies the typed size.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // The focus-out is applied but not consumed, so the normal focus handling still runs.
            ApplyTypedSize();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TOptionsForm::SetPreview(bool on)
{
    if (!m_session)
        return;
    // The session switches which colour set is edited, so m_current is re-pointed before anything
    // reads it.
    m_session->SetPreview(on);
    // The same element in the other colour set: its page stays.
    RefreshElement(true);
    RepaintSample();
    // The schema is updated in both directions, whether preview is being turned on or off.
    UpdateSchema();
}

void TOptionsForm::NumbersSideChosen(bool numbersList, int index)
{
    if (!m_session)
        return;
    // In the numbers list, index 0 means bottom; in the results list, index 0 means the results
    // are at the bottom, so the numbers go to the top. For example, picking index 0 in the results
    // list sets bottom to false and moves the numbers list to index 1.
    const bool bottom = numbersList ? index == 0 : index != 0;
    m_session->WorkParams.NumBranchesBottom = bottom;
    m_numbersSide->setCurrentIndex(bottom ? 0 : 1);
    m_resultsSide->setCurrentIndex(bottom ? 1 : 0);
}

void TOptionsForm::LoadProfile()
{
    if (!m_session)
        return;
    // A ChooseFile service takes the place of the Qt dialog with the same arguments; an empty path
    // means nothing was chosen.
    const auto choose = m_services.ChooseFile ? m_services.ChooseFile : QtChooseFile;
    const QString file = choose(this, false, LoadFilter(), SchemesFolder());
    if (file.isEmpty())
        return;
    // What was read before a fault stays in the edited set; Cancel undoes it.
    GuardedCall([&] {
        m_session->EditColors().LoadFromFile(file);
        return true;
    });
    // The refresh and the edit run even after a failed load, so the controls and preview show
    // whatever was read.
    RefreshElement(true);
    Edited();
}

void TOptionsForm::SaveProfile()
{
    if (!m_session)
        return;
    const auto choose = m_services.ChooseFile ? m_services.ChooseFile : QtChooseFile;
    const QString file = choose(this, true, SaveFilter(), SchemesFolder());
    if (file.isEmpty())
        return;
    // Saving writes the edited set only; nothing in the dialog changes.
    GuardedCall([&] {
        m_session->EditColors().SaveToFile(file);
        return true;
    });
}

void TOptionsForm::Reset()
{
    if (!m_session)
        return;
    // Answering No to the first question leaves everything as it is.
    if (!Messages().AskYesNo(QStringLiteral("Подтверждение"),
                             QStringLiteral("Установить настройки схемы по умолчанию?")))
        return;
    const int page = m_pages->currentIndex();
    // Yes resets every page; No resets only the page currently shown, named in the question.
    const bool all = Messages().AskYesNo(
        QStringLiteral("Подтверждение"),
        QStringLiteral("Сбрость все настройки (\"Да\") или только настройки \"%1\" (\"Нет\")")
            .arg(m_pages->tabText(page)));
    if (all || page == PageCommon) {
        m_session->WorkParams.Reset(all ? TParams2D::ResetCommonAndScale : TParams2D::ResetCommon);
        ShowCommon();
    }
    if (all || page == PageColors) {
        m_session->EditColors().SetDefaults();
        // Without keepPage, the refreshed element opens on its first tab.
        RefreshElement();
        Edited();
    }
    if (all || page == PageScale) {
        m_session->WorkParams.Reset(all ? TParams2D::ResetCommonAndScale : TParams2D::ResetScale);
        ShowLimits();
    }
}

bool TOptionsForm::CheckLimits()
{
    // A typed step counts when it is one of the list's; any other text
    // means the step selected.
    int step = m_maxLim->findText(m_maxLim->currentText(), Qt::MatchFixedString);
    if (step < 0)
        step = m_maxLim->currentIndex();
    const TLimitVerdict v =
        ReadScaleLimits(m_session->WorkParams, m_minFont->text(), m_maxFont->text(), m_minLim->text(), step,
                        NumberDecimalSign(), &m_shownLimits);
    if (v.Ok())
        return true;
    // The scale page is brought forward so the user can see the field that failed.
    m_pages->setCurrentIndex(PageScale);
    // Any verdict field other than the two font limits points to the thickness minimum.
    TLimitEdit* field = v.Field == TLimitField::MinFont   ? m_minFont
                        : v.Field == TLimitField::MaxFont ? m_maxFont
                                                          : m_minLim;
    Messages().Show(ProgramCaption(), v.Message, TMessageIcon::Error, TMessageButtons::Ok);
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    return false;
}

void TOptionsForm::done(int result)
{
    // After the first done the session is null, so later calls only close the dialog.
    if (!m_session)
        return QDialog::done(result);
    if (result == mrOk) {
        // If the limits fail, the dialog stays open with the session untouched.
        if (!CheckLimits())
            return;
        TParams2D& w = m_session->WorkParams;
        w.Units = m_units[0]->isChecked() ? 0 : 1;
        w.HintVisible = m_hint->isChecked();
        w.Line = m_line->isChecked();
        m_session->Confirm();
    } else {
        // Preview is read before Cancel because Cancel can change it.
        const bool previewed = m_session->Preview();
        m_session->Cancel();
        if (previewed)
            UpdateSchema();
        // Any result other than mrOk, including Rejected (0), is reported as mrCancel.
        result = mrCancel;
    }
    LastPage() = m_pages->currentIndex();
    // m_current points into the session's colour set, so it is cleared before the session is
    // freed.
    m_current = nullptr;
    m_session.reset();
    QDialog::done(result);
}

// The form lives on the stack and is destroyed after exec, so its destructor runs with the session
// already released. The result is mrOk or mrCancel.
int ShowOptionsDialog(TColors2D& colors, TParams2D& params, TOptionsServices services, QWidget* parent)
{
    TOptionsForm form(colors, params, std::move(services), parent);
    return form.exec();
}
