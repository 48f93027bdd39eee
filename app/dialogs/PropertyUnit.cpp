/*
 * Edits the properties of a document's mine in a tabbed dialog. One page holds the name,
 * description, central point and dummy-node height; another holds the visible columns of the node,
 * branch and pipeline tables. The constructor builds the widgets, fills them from IDocumentWindow,
 * and restores the tab and bounds kept in the file-wide TDialogMemory. Apply checks every number
 * before writing anything back, OK closes only when Apply succeeds, and done records the tab and
 * bounds on every close. TRemarkEdit keeps out of the description, whether typed or pasted, the
 * characters its Refused test rejects.
 */
#include "app/dialogs/PropertyUnit.h"

#include "app/common/DialogMemory.h"
#include "app/common/Help.h"
#include "app/common/IntSpinEdit.h"
#include "app/common/QtMessageService.h"
#include "app/ports/DocumentWindow.h"
#include "model/files/ModelFile.h"
#include "model/mine/FormatVersions.h"
#include "model/mine/Mine.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shared by every TPropertyForm of the run, so the last tab and the window bounds carry over
// between openings.
TDialogMemory Remembered;

QString WithoutRefused(const QString& text)
{
    QString out = text;
    out.removeIf([](QChar c) { return TRemarkEdit::Refused(c); });
    return out;
}

// The memo keeps CR LF line breaks; the editor shows plain line feeds.
QString ToEditor(const QString& text)
{
    // "a\r\nb" becomes "a\nb", and FromEditor turns it back.
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

QString FromEditor(const QString& text)
{
    QString s = text;
    // Every line feed becomes CR LF, including any lone one the memo held before editing.
    s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return s;
}

} // namespace

void TRemarkEdit::keyPressEvent(QKeyEvent* event)
{
    const QString t = event->text();
    // Only keys that produce a single character are checked, and a refused one is swallowed. Keys
    // with no text, such as arrows, and multi-character input pass on.
    if (t.size() == 1 && Refused(t.at(0))) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TRemarkEdit::insertFromMimeData(const QMimeData* source)
{
    // Pasted or dropped text is inserted with the refused characters removed; data without text
    // inserts nothing.
    if (source && source->hasText())
        insertPlainText(WithoutRefused(source->text()));
}

TPropertyForm::TPropertyForm(IDocumentWindow& document, TPropertyFormServices services, QWidget* parent)
    : QDialog(parent), m_document(document), m_services(std::move(services))
{
    m_services.Messages = &GivenMessages(m_services.Messages, "PropertyForm");
    // PixelsPerMetre defaults to the current schema scale and ShowHelp to the program's help.
    // RedrawSchema has no default, and Apply calls it only when it is set.
    if (!m_services.PixelsPerMetre)
        m_services.PixelsPerMetre = [] { return SchemaPixelsPerMetre(TSchemaScale::Current()); };
    if (!m_services.ShowHelp)
        m_services.ShowHelp = [](int context) { ShowHelp(context); };

    setWindowTitle(QStringLiteral("Свойства шахты"));
    SetHelpContext(this, HelpContext);
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    layout->addWidget(m_pages);

    // ---- "Свойства"
    auto* props = new QWidget;
    m_pages->addTab(props, QStringLiteral("&Свойства"));
    auto* pl = new QVBoxLayout(props);
    auto* form = new QFormLayout;
    m_name = new QLineEdit;
    auto* nameLabel = new QLabel(QStringLiteral("&Название"));
    nameLabel->setBuddy(m_name);
    form->addRow(nameLabel, m_name);
    pl->addLayout(form);
    m_remark = new TRemarkEdit;
    m_remark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_remark->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_remark->setTabChangesFocus(true);
    pl->addWidget(m_remark, 1);
    auto* fileForm = new QFormLayout;
    m_file = new QLineEdit;
    m_file->setReadOnly(true);
    m_format = new QLineEdit;
    m_format->setReadOnly(true);
    fileForm->addRow(new QLabel(QStringLiteral("Файл")), m_file);
    fileForm->addRow(new QLabel(QStringLiteral("Формат")), m_format);
    pl->addLayout(fileForm);

    auto* graphics = new QGroupBox(QStringLiteral(" Графика "));
    SetHelpContext(graphics, ButtonsHelpContext);
    auto* gl = new QGridLayout(graphics);
    gl->addWidget(new QLabel(QStringLiteral("Центральная точка, м:")), 0, 0, 1, 6);
    static const char* axes[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        m_central[i] = new TIntSpinEdit(graphics, 50);
        m_central[i]->setObjectName(QStringLiteral("Central%1").arg(QLatin1String(axes[i])));
        auto* l = new QLabel(QLatin1String(axes[i]));
        l->setBuddy(m_central[i]);
        gl->addWidget(l, 1, 2 * i);
        gl->addWidget(m_central[i], 1, 2 * i + 1);
    }
    pl->addWidget(graphics);

    auto* degas = new QGroupBox(QStringLiteral(" Дегазация "));
    auto* dl = new QHBoxLayout(degas);
    m_dummyZ = new TIntSpinEdit(degas, 50);
    m_dummyZ->setObjectName(QStringLiteral("DummyZ"));
    auto* dzLabel = new QLabel(QStringLiteral("Высотная отметка фиктивного узла, м"));
    dzLabel->setBuddy(m_dummyZ);
    dl->addWidget(dzLabel);
    dl->addWidget(m_dummyZ);
    pl->addWidget(degas);

    // ---- "Вид"
    auto* view = new QWidget;
    m_pages->addTab(view, QStringLiteral("&Вид"));
    auto* vl = new QVBoxLayout(view);
    auto* pageRow = new QHBoxLayout;
    m_viewPage = new QComboBox;
    m_viewPage->addItem(QStringLiteral("Топология шахты"));
    m_viewPage->addItem(QStringLiteral("Пожарно - оросительный трубопровод"));
    auto* pageLabel = new QLabel(QStringLiteral("&Страница"));
    pageLabel->setBuddy(m_viewPage);
    pageRow->addWidget(pageLabel);
    pageRow->addWidget(m_viewPage, 1);
    vl->addLayout(pageRow);
    m_viewStack = new QStackedWidget;
    vl->addWidget(m_viewStack, 1);
    auto* topology = new QWidget;
    auto* tl = new QHBoxLayout(topology);
    tl->setContentsMargins(0, 0, 0, 0);
    auto* results = new QWidget;
    auto* rl = new QVBoxLayout(results);
    rl->setContentsMargins(0, 0, 0, 0);
    // Stores each list under its group before calling FillColumnList, which reads the list back
    // from m_columns. The document is already bound by the initialiser list.
    auto addList = [this](QBoxLayout* into, TColumnGroup group, const QString& title) {
        auto* box = new QVBoxLayout;
        auto* list = new QListWidget;
        auto* label = new QLabel(title);
        label->setBuddy(list);
        box->addWidget(label);
        box->addWidget(list, 1);
        into->addLayout(box, 1);
        m_columns[int(group)] = list;
        FillColumnList(group);
    };
    addList(tl, TColumnGroup::Branch, QStringLiteral("Выработки"));
    addList(tl, TColumnGroup::Uzel, QStringLiteral("Узлы"));
    addList(rl, TColumnGroup::HydroBranch, QStringLiteral("Участки трубопровода"));
    m_viewStack->addWidget(topology);
    m_viewStack->addWidget(results);
    // Combo index 0 is topology and index 1 is the pipeline page, matching the order in which the
    // stack pages are added.
    connect(m_viewPage, &QComboBox::currentIndexChanged, m_viewStack,
            &QStackedWidget::setCurrentIndex);

    // ---- buttons
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("&ОК"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("О&тмена"));
    m_help = new QPushButton(QStringLiteral("&Справка"));
    for (QPushButton* b : {m_ok, m_cancel, m_help}) {
        SetHelpContext(b, ButtonsHelpContext);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    // OK accepts only when Apply succeeds. A failed check keeps the dialog open on the offending
    // field.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (Apply())
            accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_help, &QPushButton::clicked, this, [this] { m_services.ShowHelp(HelpContext); });

    // ---- the document's values
    TMine& mine = m_document.Mine();
    m_name->setText(mine.Name());
    m_remark->setPlainText(ToEditor(mine.Description()));
    // A document without a file shows a placeholder instead of a name.
    m_file->setText(m_document.HasFile() ? m_document.FileName() : QStringLiteral("<не сохранен>"));
    m_format->setText(FormatVersionText(m_document.FormatVersion()));
    // The mine numbers the axes from 1, while m_central counts them from 0.
    for (int axis = 1; axis <= 3; ++axis)
        m_central[axis - 1]->SetValue(mine.CentralPoint(axis));
    m_dummyZ->SetValue(m_document.DummyZ());
    // The dialog opens on the pipeline page when the document shows its results, and on topology
    // otherwise.
    m_viewPage->setCurrentIndex(m_document.PageIndex() == TDocumentPage::Results ? 1 : 0);
    // The stack is also set directly, because setting index 0 again emits no change signal.
    m_viewStack->setCurrentIndex(m_viewPage->currentIndex());

    // Restored after all the widgets exist, so the remembered tab and bounds override the defaults
    // built above.
    m_pages->setCurrentIndex(Remembered.Page(m_pages->count()));
    Remembered.RestoreBounds(this);
}

TPropertyForm::~TPropertyForm() = default;

void TPropertyForm::FillColumnList(TColumnGroup group)
{
    QListWidget* list = m_columns[int(group)];
    const TColumnArray& cols = m_document.Columns(group);
    // One row per parameter kind, in kind order, so each row's index equals its kind, which Apply
    // relies on. A kind the document has no column for gets an empty, unchecked row.
    for (int kind = 0; kind < ColumnCount(group); ++kind) {
        const int index = cols.IndexOfParam(kind);
        auto* item = new QListWidgetItem(index >= 0 ? cols[index].LongName : QString(), list);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        const bool shown = kind == 0 || (index >= 0 && cols[index].Visible);
        item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
        // The number column is always shown.
        if (kind == 0)
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable));
    }
}

void TPropertyForm::ShowNumberError(TIntSpinEdit* edit)
{
    // Switches to the tab that holds the edit, so that the focus and selection land where the user
    // can see them.
    for (int page = 0; page < m_pages->count(); ++page)
        if (m_pages->widget(page)->isAncestorOf(edit))
            m_pages->setCurrentIndex(page);
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    m_services.Messages->Show(ProgramCaption(), QStringLiteral("Неверно указано число"),
                              TMessageIcon::Error, TMessageButtons::Ok);
}

bool TPropertyForm::Apply()
{
    // All numbers are read first. A bad one shows the error and returns before anything in the
    // document changes.
    int central[3] = {};
    int dummyZ = 0;
    for (int i = 0; i < 3; ++i) {
        if (!m_central[i]->TryValue(central[i])) {
            ShowNumberError(m_central[i]);
            return false;
        }
    }
    if (!m_dummyZ->TryValue(dummyZ)) {
        ShowNumberError(m_dummyZ);
        return false;
    }

    for (TColumnGroup group : {TColumnGroup::Uzel, TColumnGroup::Branch, TColumnGroup::HydroBranch}) {
        TColumnArray& cols = m_document.Columns(group);
        const QListWidget* list = m_columns[int(group)];
        for (int i = 0; i < cols.Count(); ++i) {
            // Columns are matched to rows by Param, not by position. Param 0 is forced visible,
            // and a Param beyond the list's rows keeps its flag.
            const int kind = cols[i].Param;
            if (kind == 0) {
                cols[i].Visible = 1;
            } else if (kind < list->count()) {
                cols[i].Visible = list->item(kind)->checkState() == Qt::Checked ? 1 : 0;
            }
        }
    }

    TMine& mine = m_document.Mine();
    mine.SetName(m_name->text());
    mine.SetDescription(FromEditor(m_remark->toPlainText()));

    const double ppm = m_services.PixelsPerMetre();
    // Only X and Y move the schema. The offset shifts by the change times pixels per metre: X
    // going from 100 to 120 at 2 pixels per metre adds 40. Unchanged axes are skipped.
    for (int axis = 1; axis <= 2; ++axis) {
        const int old = mine.CentralPoint(axis);
        const int now = central[axis - 1];
        if (old == now)
            continue;
        mine.SetCentralPoint(axis, now);
        const double shift = -(double(old) - double(now)) * ppm;
        const TSchemaAxis schemaAxis = axis == 1 ? TSchemaAxis::X : TSchemaAxis::Y;
        m_document.SetSchemaOffset(schemaAxis, float(double(m_document.SchemaOffset(schemaAxis)) + shift));
    }
    if (m_services.RedrawSchema)
        m_services.RedrawSchema();
    // Z changes no offset and is stored after the redraw.
    mine.SetCentralPoint(3, central[2]);

    m_document.SetDummyZ(dummyZ);
    m_document.ApplyColumns();
    // The document is marked modified on every successful apply, even when nothing changed.
    m_document.SetModified(true);
    return true;
}

void TPropertyForm::done(int result)
{
    // Runs on OK and cancel alike, so the tab and bounds are kept either way.
    Remembered.Keep(this, m_pages->currentIndex());
    QDialog::done(result);
}

bool ShowMinePropertiesDialog(IDocumentWindow& document, QWidget* parent, TPropertyFormServices services)
{
    // Called before the form is built and reads the column lists.
    document.ReadColumnWidths();
    TPropertyForm form(document, std::move(services), parent);
    // True only when OK passed Apply.
    return form.exec() == QDialog::Accepted;
}
