/*
 * Shows one mine node's properties, read-only, in a single shared dialog kept in Instance. Prepare
 * builds the dialog on first use and points it at a node. ShowNode keeps only a weak reference
 * and, given a document, watches its edits so that Refill redraws the caption and fields after
 * each change. The free functions open the dialog modeless or modal, refresh it only while it
 * exists, or close it. Both ways of closing store the window position.
 */
#include "editors/properties/UzelPropForm.h"

#include "app/common/Help.h"
#include "app/common/WindowFurniture.h"
#include "editors/properties/PropFields.h"
#include "editors/properties/PropWindowPlace.h"
#include "model/base/NumberText.h"
#include "model/base/Utils.h"
#include "model/mine/Uzel.h"
#include "model/operations/PropertyTexts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Null until the first Prepare, and null again once the dialog is deleted, which closing causes
// through WA_DeleteOnClose.
QPointer<TUzelPropForm> Instance;
} // namespace

TUzelPropForm::TUzelPropForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // Closing frees the dialog, so Instance turns null and the next Prepare builds a fresh one.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("UzelPropForm"));
    SetHelpContext(this, HelpContext);
    auto* geometry = new QGroupBox(QStringLiteral(" Геометрич. параметры "), this);
    auto* form = new QFormLayout(geometry);
    m_x = ReadOnlyEdit(geometry);
    m_y = ReadOnlyEdit(geometry);
    m_z = ReadOnlyEdit(geometry);
    m_surface = PictureBox(geometry);
    m_incident = ReadOnlyEdit(geometry);
    form->addRow(QStringLiteral("X (м)"), m_x);
    form->addRow(QStringLiteral("Y (м)"), m_y);
    form->addRow(QStringLiteral("Z (м)"), m_z);
    form->addRow(QStringLiteral("Поверхность"), m_surface);
    form->addRow(QStringLiteral("Кол-во инц. ветвей"), m_incident);
    auto* physics = new QGroupBox(QStringLiteral(" Физич. параметры "), this);
    auto* physicsForm = new QFormLayout(physics);
    m_pressure = ReadOnlyEdit(physics);
    m_pressureLabel = new QLabel(QStringLiteral("Давление (м)"), physics);
    physicsForm->addRow(m_pressureLabel, m_pressure);

    auto* close = new QPushButton(QStringLiteral("&Закрыть"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QPushButton(QStringLiteral("С&правка"), this);
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(HelpContext); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(geometry);
    layout->addWidget(physics);
    layout->addLayout(buttons);
    setWindowTitle(UzelPropCaption(nullptr));
}

void TUzelPropForm::FillUzelProps(const TUzel* node)
{
    // Every text comes formatted with the current decimal sign, and the one Filled flag decides
    // for all four fields at once.
    const TUzelPropTexts t = UzelPropTexts(node, NumberDecimalSign());
    SetField(m_x, t.X, t.Filled);
    SetField(m_y, t.Y, t.Filled);
    SetField(m_z, t.Z, t.Filled);
    SetField(m_incident, t.Incident, t.Filled);
    m_surface->setChecked(t.Surface);
    // The results hold no node pressures in this program.
    SetField(m_pressure, QString(), false);
    m_pressureLabel->setEnabled(false);
}

void TUzelPropForm::ShowNode(const TUzel* node, TDocumentState* document)
{
    // A weak reference, so Node turns null if the node is freed while the window stays open;
    // without a node no document is watched.
    m_node = node ? node->WeakRef() : TMineObjectRef();
    m_mineEdits.Watch(node ? document : nullptr);
    Refill();
}

const TUzel* TUzelPropForm::Node() const
{
    return m_node.As<TUzel>();
}

void TUzelPropForm::Refill()
{
    const TUzel* node = Node();
    setWindowTitle(UzelPropCaption(node));
    FillUzelProps(node);
}

void TUzelPropForm::closeEvent(QCloseEvent* event)
{
    // The title-bar close arrives here, while the Close button goes through reject to done, so
    // both paths keep the position.
    KeepPropWindowPosition(*this);
    QDialog::closeEvent(event);
}

void TUzelPropForm::done(int result)
{
    KeepPropWindowPosition(*this);
    QDialog::done(result);
}

namespace {

TUzelPropForm* Prepare(const TUzel* node, QWidget* owner, TDocumentState* document = nullptr)
{
    // The owner counts only when the dialog is first made; later calls reuse the existing dialog
    // under its first parent.
    if (!Instance)
        Instance = new TUzelPropForm(owner);
    Instance->ShowNode(node, document);
    return Instance;
}

} // namespace

void ShowUzelPropForm(const TUzel* node, TDocumentState* document)
{
    TUzelPropForm* form = Prepare(node, ToolWindowOwner(), document);
    form->show();
    PlacePropWindow(*form);
}

void UpdateUzelPropForm(const TUzel* node, TDocumentState* document)
{
    // Never opens the window; it only refreshes one that is already there.
    if (!Instance)
        return;
    TUzelPropForm* form = Prepare(node, ToolWindowOwner(), document);
    PlacePropWindow(*form);
    form->show();
}

void ShowUzelPropModal(const TUzel* node)
{
    // In front of the window it is opened from (the working window).
    QPointer<TUzelPropForm> form = Prepare(node, ModalParent(ToolWindowOwner()));
    // Kept alive past exec so that the QPointer deletes it here, however the dialog ended, and
    // Instance goes null with it. No document is passed, so the modal window follows no edits.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    PlacePropWindow(*form);
    form->exec();
    delete form.data();
}

bool UzelPropFormClosed()
{
    return Instance.isNull();
}

void CloseUzelPropForm()
{
    if (Instance)
        Instance->close();
}

TUzelPropForm* UzelPropForm()
{
    return Instance;
}
