/*
 * Builds the about dialog: a bold header line with the program's version, two drawn pictures, and
 * a read-only text of system facts that can be refreshed and saved. Every outside dependency
 * (gathering facts, the executable's path, the save dialog and the error box) comes through a
 * TAboutServices value, which DefaultAboutServices fills with the real ones. Any of these services
 * may be empty, and Refresh and SaveToFile then skip that part. The constructor lays out the
 * widgets and calls Refresh once, so the box opens already filled. SaveToFile reads the text back
 * out of the editor with MemoLines and writes it with WriteTextLines.
 */
#include "app/dialogs/AboutUnit.h"

#include "app/common/AppVersion.h"
#include "app/common/Help.h"
#include "app/common/HelpPlaces.h"
#include "app/common/QtMessageService.h"
#include "app/common/ToolIcons.h"
#include "model/base/FileErrors.h"
#include "model/base/WholeFile.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// The save dialog's filter; kDefaultSuffix is passed to the same dialog and is also appended by
// SaveToFile when the chosen name has no suffix.
const QString kSaveFilter = QStringLiteral("Текстовые файлы (*.txt)");
const QString kDefaultSuffix = QStringLiteral("txt");

// Stand-in for the second picture: a small network.
QPixmap DrawNetworkPicture(int size)
{
    // The transparent fill lets only the lines and dots show over the dialog's background.
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // Node positions are fractions of size, so the picture scales: at size 64 node 0 sits at (9.6,
    // 12.8), and the line width s/24 is about 2.7 pixels.
    const QPointF nodes[] = {{s * 0.15, s * 0.2}, {s * 0.55, s * 0.15}, {s * 0.85, s * 0.5},
                             {s * 0.45, s * 0.55}, {s * 0.2, s * 0.85}, {s * 0.75, s * 0.85}};
    // Each pair holds two indexes into nodes, so any index here must stay below the six entries of
    // nodes.
    const int links[][2] = {{0, 1}, {1, 2}, {1, 3}, {0, 3}, {3, 4}, {3, 5}, {2, 5}};
    p.setPen(QPen(QColor(0x1E, 0x6F, 0xD0), s / 24));
    for (const auto& l : links)
        p.drawLine(nodes[l[0]], nodes[l[1]]);
    // Links are drawn before nodes, so the dots of radius s/16 (4 pixels at size 64) cover the
    // line ends.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC0, 0x20, 0x20));
    for (const QPointF& n : nodes)
        p.drawEllipse(n, s / 16, s / 16);
    return pm;
}

QLabel* PictureLabel(const QPixmap& pm, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(pm);
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    return label;
}

} // namespace

QString AboutApplicationLine(const QString& versionText)
{
    return QStringLiteral("Тарнувель 1.0 (%1)").arg(versionText);
}

// Turns SaveTextFile's EFileStreamError into a false return; the message goes into error only when
// a pointer is given, and other exception types are not caught here.
bool WriteTextLines(const QString& path, const QStringList& lines, QString* error)
{
    try {
        SaveTextFile(path, lines);
    } catch (const EFileStreamError& e) {
        if (error)
            *error = e.Message();
        return false;
    }
    return true;
}

TAboutServices DefaultAboutServices()
{
    TAboutServices s;
    // Wrapped in a lambda so the facts are gathered afresh at every Refresh rather than once.
    s.Facts = [] { return GatherSysFacts(); };
    s.ProgramFile = QCoreApplication::applicationFilePath();
    s.SaveFileName = [](QWidget* parent, const QString& filter, const QString& suffix) {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(filter);
        dialog.setDefaultSuffix(suffix);
        // An empty string on cancel or an empty selection, which SaveToFile takes as nothing to
        // do.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().constFirst()
                   : QString();
    };
    s.ShowError = [](QWidget*, const QString& message) {
        ProgramMessages().Error(ProgramCaption(), message);
    };
    return s;
}

TAboutForm::TAboutForm(QWidget* parent, TAboutServices services)
    : QDialog(parent), FServices(std::move(services))
{
    setWindowTitle(QStringLiteral("О программе "));
    SetHelpContext(this, HelpContexts::About);
    setObjectName(QStringLiteral("AboutForm"));

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    FAppLine = new QLabel(panel);
    QFont bold = FAppLine->font();
    bold.setBold(true);
    FAppLine->setFont(bold);
    auto* credits = new QLabel(panel);
    credits->setText(QStringLiteral(
        "Построение, проверка и печать модели противопожарного водопровода\n"
        "и дегазационных трубопроводов шахты.\n\n"
        "Разработка: Brundlex"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(FAppLine);
    panelLayout->addWidget(credits);

    auto* pictures = new QVBoxLayout;
    pictures->addWidget(PictureLabel(DrawProgramIcon(32), this));
    pictures->addWidget(PictureLabel(DrawNetworkPicture(64), this));
    pictures->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(pictures);
    top->addWidget(panel, 1);

    FMemo = new QPlainTextEdit(this);
    FMemo->setObjectName(QStringLiteral("Memo"));
    FMemo->setReadOnly(true);
    FMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    FMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPixelSize(12);
    FMemo->setFont(mono);
    // Tab stops every eight space widths of the monospaced font, so columns aligned with tabs in
    // the facts text line up.
    FMemo->setTabStopDistance(8 * QFontMetricsF(mono).horizontalAdvance(QLatin1Char(' ')));
    FMemo->setMinimumSize(480, 260);

    FOk = new QPushButton(QStringLiteral("O&K"), this);
    FOk->setDefault(true);
    FRefresh = new QPushButton(QStringLiteral("Обновить"), this);
    // Only OK is the default button; with auto-default off, Refresh and Save do not become the
    // Enter target when they take the focus.
    FRefresh->setAutoDefault(false);
    FSave = new QPushButton(QStringLiteral("Сохранить"), this);
    FSave->setAutoDefault(false);
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FRefresh, &QPushButton::clicked, this, &TAboutForm::Refresh);
    connect(FSave, &QPushButton::clicked, this, &TAboutForm::SaveToFile);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FRefresh);
    buttons->addWidget(FSave);
    buttons->addWidget(FOk);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(FMemo, 1);
    layout->addLayout(buttons);

    // Fills the header and the memo before the dialog is first shown; the same call runs again
    // from the refresh button.
    Refresh();
}

QString TAboutForm::ApplicationLine() const { return FAppLine->text(); }

QStringList TAboutForm::MemoLines() const
{
    // A QPlainTextEdit keeps one block per line.
    QStringList lines;
    for (QTextBlock b = FMemo->document()->begin(); b.isValid(); b = b.next())
        lines << b.text();
    // An empty document still holds one empty block, so an empty memo gives no lines rather than
    // one empty line.
    if (lines.size() == 1 && lines.constFirst().isEmpty())
        lines.clear();
    return lines;
}

void TAboutForm::Refresh()
{
    // The version is read from ProgramFile on every call; without a Facts service an empty
    // TSysFacts is rendered.
    FAppLine->setText(AboutApplicationLine(GetFileVersionText(FServices.ProgramFile)));
    const TSysFacts facts = FServices.Facts ? FServices.Facts() : TSysFacts{};
    // Joined with newlines, one block per line, so MemoLines later gives back the same list.
    FMemo->setPlainText(BuildSysInfoText(facts).join(QLatin1Char('\n')));
}

void TAboutForm::SaveToFile()
{
    if (!FServices.SaveFileName)
        return;
    QString path = FServices.SaveFileName(this, kSaveFilter, kDefaultSuffix);
    if (path.isEmpty())
        return;
    // A name without suffix gets the default one: "report" becomes "report.txt", while
    // "report.log" is kept as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + kDefaultSuffix;
    // The reason WriteTextLines could give is not asked for; the box shows a fixed text with the
    // path, and only when ShowError is set.
    if (!WriteTextLines(path, MemoLines()) && FServices.ShowError)
        FServices.ShowError(this, QStringLiteral("Не удается создать файл %1").arg(path));
}

void ShowAboutBox(QWidget* parent)
{
    // Runs modally with the default services; the form lives on the stack and is gone once exec
    // returns.
    TAboutForm form(parent);
    form.exec();
}
