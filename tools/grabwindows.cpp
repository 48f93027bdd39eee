// Starts the whole program on the sample mine, walks it as a user does (the
// frame's commands, the schema and 3D windows' own commands, the buttons of
// the dialogs) and writes a picture of every window and dialog it meets:
//
//   grabwindows OUTDIR [MINE.tnv]
//   grabwindows --help-pictures HELPDIR [MINE.tnv]
//
// The second form makes the pictures of the help again: every img/NAME.png
// that a page of HELPDIR shows is written from the walk's picture NAME into
// HELPDIR/img, compact, and pictures no page shows any more are removed.
//
// Needs a display; xvfb-run -a -s "-screen 0 1280x1024x24" gives one (ends
// with 77 without). The settings are those of a first start, in a folder of
// their own, so that neither the user's settings change nor the pictures
// depend on them. The mine is a copy in a documents folder of the walk's own,
// /tmp/Документы, beside a copy of the starter pump and reducer database the
// build makes. Prints each file written and ends with 1 when a window did
// not appear or a window met was handed no message service.
//
// Every road into a window is a command the user can give; where a window
// sits deeper (a page of a dialog, a gesture on the schema) the steps are the
// dialog's own controls. The schema and 3D windows' commands are found by
// their status-bar hints, which are the program's texts and stay put.
#include "app/common/Application.h"
#include "app/common/Help.h"
#include "app/common/QtMessageService.h"
#include "app/common/Translations.h"
#include "app/dialogs/SysInfoEngine.h"
#include "app/document/ChildUnit.h"
#include "app/frame/EquipmentPanel.h"
#include "app/frame/FrameStatusBar.h"
#include "app/frame/MainActions.h"
#include "app/frame/MainUnit.h"
#include "editors/catalogues/PumpUnit.h"
#include "editors/devices/EditDeviceUnit.h"
#include "editors/devices/pages/CranePage.h"
#include "editors/devices/pages/ReducerPage.h"
#include "editors/equipment/AllDevUnit.h"
#include "editors/lists/EditLayersUnit.h"
#include "editors/operations/BranchBreakUnit.h"
#include "editors/operations/TransformUnit.h"
#include "editors/pipes/EditPipeUnit.h"
#include "editors/properties/BranchPropForm.h"
#include "model/base/HeapPrefault.h"
#include "model/base/MessageService.h"
#include "model/base/Numbers.h"
#include "model/base/VectorState.h"
#include "model/base/WholeFile.h"
#include "model/canvas/FontSubstitutes.h"
#include "model/canvas/PainterCanvas.h"
#include "model/mine/Branch.h"
#include "model/mine/Device.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Pipe.h"
#include "model/mine/TextBlock2D.h"
#include "model/mine/Uzel.h"
#include "model/printing/Pasport.h"
#include "model/printing/SchemaPrintJob.h"
#include "model/printing/SchemaPrintLayout.h"
#include "model/schema/SchemaHitTest.h"
#include "model/settings/Colors2D.h"
#include "model/settings/Config.h"
#include "printing/LegendaPaspUnit.h"
#include "printing/PrintDevicesForm.h"
#include "printing/PrintTablesForm.h"
#include "printing/ProgressForm.h"
#include "printing/schema/PrintSchemaForm.h"
#include "program/ProgramRun.h"
#include "program/ProgramWindows.h"
#include "schema2d/commands/SchemaPrinting.h"
#include "schema2d/dialogs/Options2DForm.h"
#include "schema2d/dialogs/SaveBmpUnit.h"
#include "schema2d/window/Shema2DForm.h"
#include "schema3d/OpenGLCtrl.h"
#include "schema3d/window/TopolChemaForm.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Lets the event loop run for a while: windows are shown, laid out and
// painted in between.
void Settle(int ms = 150)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool IsWindowOfItsOwn(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return w->isVisible() && !qobject_cast<const QMenu*>(w) && type != Qt::ToolTip && type != Qt::Popup &&
           type != Qt::Desktop;
}

QList<QWidget*> ShownWindows()
{
    QList<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (IsWindowOfItsOwn(w))
            shown << w;
    return shown;
}

// A window's command by its status-bar hint (or, failing that, its text
// without the accelerator mark).
QAction* Command(const QWidget* window, const QString& hint)
{
    const QList<QAction*> actions = window->findChildren<QAction*>();
    for (QAction* a : actions)
        if (a->statusTip() == hint)
            return a;
    for (QAction* a : actions)
        if (a->text().remove(u'&') == hint)
            return a;
    return nullptr;
}

class TGrabber {
public:
    explicit TGrabber(const QString& folder) : m_folder(folder) { }

    void Save(const QImage& image, const QString& name)
    {
        const QString path = QDir(m_folder).filePath(name + QStringLiteral(".png"));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
            Missing(name, QStringLiteral("the picture could not be made"));
            return;
        }
        try {
            SaveWholeFile(path, bytes);
        } catch (const std::exception&) {
            Missing(name, QStringLiteral("the picture could not be written"));
            return;
        }
        std::printf("%s\n", qPrintable(path));
        std::fflush(stdout);
        ++m_written;
    }
    void Save(QWidget* window, const QString& name)
    {
        CheckFurniture(window, name);
        window->raise();
        Settle(60);
        Save(window->grab().toImage(), name);
    }
    // A part of the screen: what a menu bar's open menu looks like in place.
    void SaveScreen(const QString& name, const QRect& area)
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect part = area & screen->geometry();
        Save(screen->grabWindow(0, part.x(), part.y(), part.width(), part.height()).toImage(), name);
    }

    // A dialog's title bar offers neither minimise nor maximise, in the
    // flags the window system was given as well.
    void CheckFurniture(const QWidget* window, const QString& name)
    {
        if (!qobject_cast<const QDialog*>(window) || window->windowType() != Qt::Dialog)
            return;
        constexpr Qt::WindowFlags buttons = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
        const QWindow* handle = window->windowHandle();
        if ((window->windowFlags() & buttons) || !handle || (handle->flags() & buttons) ||
            !(handle->flags() & Qt::CustomizeWindowHint))
            Missing(name, QStringLiteral("the dialog carries minimise or maximise buttons"));
    }

    void Missing(const QString& name, const QString& why)
    {
        std::fprintf(stderr, "grabwindows: %s: %s\n", qPrintable(name), qPrintable(why));
        ++m_missing;
    }

    // One dialog of a command: its picture's name, what is done in it before
    // the picture, and how it ends (cancelled when not given, unless the
    // preparation closed it). The preparation may open further dialogs.
    using TPrepare = std::function<void(QWidget*)>;
    struct TStage {
        QString Name;
        TPrepare Prepare;
        TPrepare Finish;
    };

    // Runs Open and grabs the window it brings up: a modal dialog while it
    // runs, or a window that stays, which is returned.
    QWidget* Grab(const QString& name, const std::function<void()>& open, const TPrepare& prepare = {},
                  const TPrepare& finish = {})
    {
        return Grab(open, {{name, prepare, finish}});
    }
    // The same for a command that runs its modal dialogs one after the other.
    QWidget* Grab(const std::function<void()>& open, const QList<TStage>& stages)
    {
        const QList<QWidget*> before = ShownWindows();
        QList<QPointer<QWidget>> seen;
        int next = 0;
        bool busy = false;
        QTimer poll;
        poll.setInterval(40);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (busy || next == stages.size() || !modal || before.contains(modal) || seen.contains(modal) ||
                !modal->isVisible())
                return;
            busy = true;
            const TStage& stage = stages[next++];
            QPointer<QWidget> found(modal);
            seen << found;
            m_handled << found;
            Settle(250);
            Photograph(modal, stage.Name, stage.Prepare);
            if (found && found->isVisible() && stage.Finish)
                stage.Finish(found);
            else if (found && found->isVisible())
                Cancel(found);
            m_handled.removeAll(found);
            busy = false;
        });
        poll.start();
        open();
        poll.stop();
        if (next > 0) {
            for (int i = next; i < stages.size(); ++i)
                Missing(stages[i].Name, QStringLiteral("no dialog appeared"));
            return nullptr;
        }
        Settle(300);
        for (QWidget* w : ShownWindows())
            if (!before.contains(w)) {
                Photograph(w, stages[0].Name, stages[0].Prepare);
                return w;
            }
        Missing(stages[0].Name, QStringLiteral("no window appeared"));
        return nullptr;
    }

    // A dialog nobody asked for (a message, a question) is photographed and
    // cancelled after a second instead of holding the walk.
    void WatchForUnexpected()
    {
        auto* timer = new QTimer(qApp);
        timer->setInterval(1000);
        QObject::connect(timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || m_handled.contains(modal) || modal != m_waiting) {
                m_waiting = modal;
                return;
            }
            m_waiting = nullptr;
            std::fprintf(stderr, "grabwindows: an unexpected window \"%s\"\n",
                         qPrintable(modal->windowTitle()));
            Save(modal, QStringLiteral("unexpected_%1").arg(++m_unexpected));
            Cancel(modal);
        });
        timer->start();
    }

    int Written() const { return m_written; }
    int MissingCount() const { return m_missing; }

private:
    void Photograph(QWidget* window, const QString& name, const TPrepare& prepare)
    {
        QPointer<QWidget> alive(window);
        if (prepare)
            prepare(window);
        Settle(80);
        if (alive && alive->isVisible())
            Save(alive, name);
    }
    static void Cancel(QWidget* window)
    {
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else
            window->close();
        Settle(60);
    }

    QString m_folder;
    QList<QPointer<QWidget>> m_handled;
    QPointer<QWidget> m_waiting;
    int m_unexpected = 0;
    int m_written = 0;
    int m_missing = 0;
};

// Mouse events on a widget as the window system sends them.
void Mouse(QWidget* target, QEvent::Type type, const QPoint& at, Qt::MouseButton button,
           Qt::KeyboardModifiers keys = {})
{
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                  keys);
    QApplication::sendEvent(target, &e);
}

// What the about box tells of a mine engineer's computer.
TSysFacts WorkstationFacts()
{
    TSysFacts facts;
    facts.OS = OSFactsFrom(QStringLiteral("Debian GNU/Linux 12 (bookworm)"), QStringLiteral("debian"),
                           QStringLiteral("6.1.0-28-amd64"));
    TComputerFacts& pc = facts.Computer;
    pc.ProcessorArchitecture = ArchAmd64;
    pc.ProcessorCount = 8;
    pc.TotalPhys = 16'657'285'120;
    pc.AvailPhys = 11'240'431'616;
    pc.TotalVirtual = pc.TotalPhys + 2'147'479'552;
    pc.AvailVirtual = pc.AvailPhys + 2'147'479'552;
    pc.ComputerName = QStringLiteral("pto-01");
    pc.UserName = QStringLiteral("ivanov");
    TDiskFacts disk;
    disk.Root = QStringLiteral("/");
    disk.DriveType = DriveFixed;
    disk.TotalBytes = 502'468'108'288;
    disk.FreeBytes = 318'221'312'000;
    disk.AvailableBytes = 292'613'181'440;
    facts.Disks << disk;
    return facts;
}

// The walk through the program's windows, once the sample mine is open.
class TWalk {
public:
    // Mine is the open sample's file; the second mine and the exports go beside it.
    TWalk(TProgramWindows& windows, TGrabber& grab, const QString& mine, const QString& database)
        : m_windows(windows), m_grab(grab), m_mine(mine), m_folder(QFileInfo(mine).path()),
          m_database(database)
    {
    }

    void Run()
    {
        TChildForm* sample = Document();
        Databases();
        Frame();
        Editors();
        Catalogues();
        Operations();
        ShellDialogs();
        Printing();
        Schema();
        Scene3D();
        // Last, so that every picture before shows the sample's own figures.
        SplitForReal();
        Cascade();
        // The drags on the schema changed the sample: nothing asks to save it.
        sample->SetModified(false);
    }

private:
    TMainForm& Main() const { return m_windows.Frame(); }
    TChildForm* Document() const { return dynamic_cast<TChildForm*>(Main().GetActiveChild()); }
    TMine& Mine() const { return Document()->Mine(); }

    void Trigger(TFrameAction id)
    {
        Main().UpdateActions();
        QAction* a = Main().Action(id);
        if (a->isEnabled())
            a->trigger();
        else
            std::fprintf(stderr, "grabwindows: \"%s\" is disabled\n", qPrintable(a->text().remove(u'&')));
    }
    QWidget* Command(TFrameAction id, const QString& name, const TGrabber::TPrepare& prepare = {})
    {
        return m_grab.Grab(
            name, [&] { Trigger(id); }, prepare);
    }
    void Click(QAbstractButton* button, const QString& name, const TGrabber::TPrepare& prepare = {})
    {
        m_grab.Grab(
            name, [button] { button->click(); }, prepare);
    }

    // The device of the kind with the most company on its working, so that
    // its editor and the equipment panel show a full strip.
    TDevice* DeviceOfKind(int kind) const
    {
        TDevice* best = nullptr;
        int most = -1;
        for (int i = 0; i < Mine().Branches().Count(); ++i) {
            TBranch* w = Mine().Branches()[i];
            for (int p = 0; p < w->Pipes().Count(); ++p) {
                const TDeviceList& devices = w->Pipes()[p]->Devices();
                for (int d = 0; d < devices.Count(); ++d)
                    if (devices[d]->GetKind() == kind && devices.Count() > most) {
                        best = devices[d];
                        most = devices.Count();
                    }
            }
        }
        return best;
    }
    // The working becomes the current row, its devices fill the panel and
    // the device (when given) is chosen there.
    void ChooseWorking(TBranch* working, TDevice* device = nullptr)
    {
        Document()->ShowBranchInGrid(working);
        Settle(60);
        QListWidget* list = Main().EquipmentPanel()->DevBox();
        for (int row = 0; device && row < list->count(); ++row)
            if (Main().EquipmentPanel()->DeviceAt(row) == device)
                list->setCurrentRow(row);
    }
    // A working with the degassing pipe, which comes after the three water pipes.
    TBranch* DegassingWorking() const
    {
        for (int i = 0; i < Mine().Branches().Count(); ++i)
            if (Mine().Branches()[i]->Pipes().Count() > pkGas)
                return Mine().Branches()[i];
        return nullptr;
    }

    // The copy of the starter database the package installs: the pump and
    // reducer windows show what a user gets.
    void Databases() { Config->DBPath.SetValue(QDir(m_database).path() + u'/'); }

    void Frame()
    {
        Main().resize(1260, 900);
        Main().SubWindowOf(Main().GetActiveChild())->showMaximized();
        ChooseWorking(DeviceOfKind(dkGate)->Branch());
        Settle(300);
        m_grab.Save(&Main(), QStringLiteral("frame"));
        m_grab.Save(Main().EquipmentPanel(), QStringLiteral("panel"));
        m_grab.Save(Document()->NodeGrid().Widget(), QStringLiteral("node_grid"));
        m_grab.Save(Document()->BranchGridPart().Widget(), QStringLiteral("working_grid"));
        Trigger(TFrameAction::LayerColors);
        Settle();
        m_grab.Save(Document()->BranchGridPart().Widget(), QStringLiteral("working_grid_seams"));
        Trigger(TFrameAction::PLFColors);
        Settle();
        m_grab.Save(Document()->BranchGridPart().Widget(), QStringLiteral("working_grid_plan_positions"));
        Trigger(TFrameAction::StdColors);
        QMenu* view = Main().Menu(QStringLiteral("mnuView"));
        Main().menuBar()->setActiveAction(view->menuAction());
        Settle(400);
        // The window's corner down to the menu and a little beyond, not the
        // empty screen around it nor the window's far edges.
        const QRect corner(Main().geometry().topLeft(), view->geometry().bottomRight() + QPoint(60, 40));
        m_grab.SaveScreen(QStringLiteral("frame_view_menu"), corner);
        view->hide();
        Settle();
    }

    void Editors()
    {
        TBranch* fire = DeviceOfKind(dkGate)->Branch();
        ChooseWorking(fire);
        if (QWidget* editor = Command(TFrameAction::EditPipe, QStringLiteral("pipe_editor"))) {
            if (TBranch* gas = DegassingWorking()) {
                ChooseWorking(gas);
                auto* form = dynamic_cast<TEditPipeForm*>(editor);
                if (form && pkGas < form->PipesBox()->count())
                    form->PipesBox()->setCurrentRow(pkGas);
                Settle(200);
                m_grab.Save(editor, QStringLiteral("pipe_editor_degassing"));
            }
            editor->close();
        }
        ChooseWorking(fire);
        Command(TFrameAction::AllDevices, QStringLiteral("equipment_list"), [this](QWidget* w) {
            auto* form = static_cast<TAllDevForm*>(w);
            Settle();
            m_grab.Save(w, QStringLiteral("equipment_list_all"));
            Click(form->PrintButton(), QStringLiteral("print_devices"), [this](QWidget* print) {
                Click(static_cast<TPrintDevicesForm*>(print)->PrinterButton(),
                      QStringLiteral("print_devices_printer"));
            });
            form->KindBox()->setCurrentIndex(4);
        });
        Command(TFrameAction::AddDevice, QStringLiteral("device_add"), [this](QWidget* w) {
            Click(static_cast<TEditDeviceForm*>(w)->FreeNumberButton(), QStringLiteral("freenum"));
        });
        const std::pair<int, const char*> kinds[] = {
            {dkPump, "pump"},   {dkReducer, "reducer"},   {dkGate, "gate"},
            {dkCrane, "crane"}, {dkJetBreakTank, "tank"}, {dkFireMachine, "fire_engine"}};
        for (auto [kind, file] : kinds) {
            TDevice* device = DeviceOfKind(kind);
            const QString name = QStringLiteral("device_") + QLatin1String(file);
            if (!device) {
                m_grab.Missing(name, QStringLiteral("the mine has no such device"));
                continue;
            }
            ChooseWorking(device->Branch(), device);
            Command(TFrameAction::EditDevice, name, [this, kind](QWidget* w) {
                // The pump's and the reducer's pages lead to their databases.
                if (kind == dkPump)
                    Click(static_cast<TEditDeviceForm*>(w)->ChooseButton(), QStringLiteral("pump_selection"));
                if (auto* reducer = w->findChild<TReducerPage*>(); reducer && kind == dkReducer) {
                    Click(static_cast<TEditDeviceForm*>(w)->ChooseButton(), QStringLiteral("reducer_choice"));
                    Click(reducer->EditButton(), QStringLiteral("reducer_change"));
                }
                // The crane's page with its flow and its washer in use, as
                // the user ticks them; the editor is cancelled after.
                if (auto* crane = w->findChild<TCranePage*>(); crane && kind == dkCrane) {
                    for (QCheckBox* box : {crane->ConsumptionBox(), crane->WasherBox()})
                        if (!box->isChecked())
                            box->click();
                    Settle(80);
                }
            });
        }
        ChooseWorking(fire);
    }

    void Catalogues()
    {
        Command(TFrameAction::EditPumpDB, QStringLiteral("pump_database"),
                [](QWidget* w) { static_cast<TEditPumpForm*>(w)->PumpBox()->setCurrentRow(1); });
        Command(TFrameAction::EditRedDB, QStringLiteral("reducer_database"));
        Command(TFrameAction::EditLayers, QStringLiteral("seams"), [this](QWidget* w) {
            // A seam chosen, so that its colour button shows and opens the palette.
            auto* form = static_cast<TEditLayersForm*>(w);
            form->List()->setCurrentRow(0);
            Click(form->ColorButton(), QStringLiteral("palette"));
        });
        {
            // A name longer than its row, ended short of the colour box.
            auto* seam = new TLayer(&Mine());
            seam->SetName(QStringLiteral("Пласт Толмачевский верхний, западное крыло, блок 3"));
            seam->SetColor(0x00C0FF);
            Command(TFrameAction::EditLayers, QStringLiteral("seams_long_name"));
            delete seam;
        }
        Command(TFrameAction::EditPLF, QStringLiteral("plan_positions"));
        Command(TFrameAction::EditDiamColors, QStringLiteral("diameter_colours"));
    }

    void Operations()
    {
        ChooseWorking(DeviceOfKind(dkGate)->Branch());
        Command(TFrameAction::Transform, QStringLiteral("transform"), [this](QWidget* w) {
            auto* form = static_cast<TTransForm*>(w);
            Settle();
            m_grab.Save(w, QStringLiteral("transform_move"));
            form->Pages()->setCurrentIndex(TTransForm::RotatePage);
        });
        // Far coordinates widen the node grid's columns; moved back after.
        for (const char* shift : {"-54321,5", "54321,5"}) {
            const bool there = shift[0] == '-';
            m_grab.Grab(
                there ? QStringLiteral("transform_far") : QStringLiteral("transform_back"),
                [this] { Trigger(TFrameAction::Transform); },
                [shift](QWidget* w) {
                    auto* form = static_cast<TTransForm*>(w);
                    form->Pages()->setCurrentIndex(TTransForm::MoveScalePage);
                    form->WholeMineButton()->click();
                    form->ShiftEdit(0)->setText(QString::fromLatin1(shift));
                },
                [](QWidget* w) { static_cast<TTransForm*>(w)->OkButton()->click(); });
            Settle(200);
            if (there)
                m_grab.Save(Document()->NodeGrid().Widget(), QStringLiteral("node_grid_transformed"));
        }
        Command(TFrameAction::BranchBreak, QStringLiteral("split_working"));
        Command(TFrameAction::AutoSetWallWidth, QStringLiteral("wall_thickness"));
        Command(TFrameAction::RenumDevices, QStringLiteral("renumber_devices"));
        // A merge takes a second open mine.
        const QString second = QDir(m_folder).filePath(QStringLiteral("Южная.tnv"));
        QFile::copy(m_mine, second);
        IFrameDocument* first = Main().GetActiveChild();
        Main().OpenFiles({second});
        Settle(500);
        IFrameDocument* other = Main().GetActiveChild();
        Command(TFrameAction::MineIntegrate, QStringLiteral("merge"));
        if (other != first) {
            Main().SubWindowOf(other)->close();
            Settle(300);
        }
        if (QMdiSubWindow* sub = Main().SubWindowOf(first))
            sub->showMaximized();
        Settle();
    }

    void ShellDialogs()
    {
        Command(TFrameAction::MineProperties, QStringLiteral("mine_properties"));
        Command(TFrameAction::Statistica, QStringLiteral("statistics"));
        Command(TFrameAction::Goto, QStringLiteral("find"));
        Command(TFrameAction::Params, QStringLiteral("settings"), [this](QWidget* w) {
            // The pages after the first, then back to it for the dialog's own picture.
            auto* pages = w->findChild<QTabWidget*>();
            for (int page = 1; pages && page < pages->count(); ++page) {
                pages->setCurrentIndex(page);
                Settle(80);
                m_grab.Save(w, QStringLiteral("settings_%1").arg(page + 1));
            }
            if (pages)
                pages->setCurrentIndex(0);
        });
        Command(TFrameAction::HelpAbout, QStringLiteral("about"), [](QWidget* w) {
            // The facts of an engineer's computer in the box's own text, not
            // the name, user and changing figures of the machine at hand.
            if (auto* text = w->findChild<QPlainTextEdit*>())
                text->setPlainText(BuildSysInfoText(WorkstationFacts()).join(u'\n'));
        });
        Trigger(TFrameAction::CheckWaterPipes);
        Settle(500);
        // A check that finds nothing leaves the message list as it was: shown
        // for the picture, then as before.
        Main().UpdateActions();
        const bool listShown = Main().Action(TFrameAction::MessageView)->isChecked();
        if (!listShown)
            Trigger(TFrameAction::MessageView);
        Settle(300);
        m_grab.Save(&Main(), QStringLiteral("frame_checked"));
        if (!listShown)
            Trigger(TFrameAction::MessageView);
    }

    void Printing()
    {
        Command(TFrameAction::FilePrint, QStringLiteral("print_tables"), [this](QWidget* w) {
            Click(static_cast<TPrintTablesForm*>(w)->PrinterButton(), QStringLiteral("print_tables_printer"));
            Click(static_cast<TPrintTablesForm*>(w)->PreviewButton(), QStringLiteral("print_preview"),
                  [](QWidget* preview) {
                      // Room for a page's head and its first rows.
                      preview->resize(820, 600);
                      Settle(300);
                  });
        });
        ShowProgress(QStringLiteral("Подготавливается страница 12"));
        Settle();
        m_grab.Save(ProgressForm(), QStringLiteral("progress"));
        HideProgress();
    }

    // ---- the schema window --------------------------------------------------------

    QWidget* SchemaCommand(QWidget* schema, const QString& hint, const QString& name,
                           const TGrabber::TPrepare& prepare = {})
    {
        QAction* a = ::Command(schema, hint);
        if (!a) {
            m_grab.Missing(name, QStringLiteral("no command \"") + hint + u'"');
            return nullptr;
        }
        return m_grab.Grab(
            name, [a] { a->trigger(); }, prepare);
    }
    void Fire(QWidget* window, const QString& hint)
    {
        if (QAction* a = ::Command(window, hint))
            a->trigger();
        else
            std::fprintf(stderr, "grabwindows: no command \"%s\"\n", qPrintable(hint));
        Settle();
    }
    // The first point of a coarse scan of the schema where Wanted holds.
    QPoint Where(TShema2DForm& form, const std::function<bool(const TSchemaHit&, bool)>& wanted)
    {
        QWidget* box = form.ShemaBox();
        for (int y = 10; y < box->height() - 10; y += 3)
            for (int x = 10; x < box->width() - 10; x += 3) {
                TSchemaHit h;
                const bool found = form.FindObjectAt(QPoint(x, y), false, h);
                if (wanted(h, found))
                    return QPoint(x, y);
            }
        return QPoint(-1, -1);
    }
    // Press, drag a little, picture, release.
    void Drag(TShema2DForm& form, QPoint from, QPoint by, const QString& name,
              Qt::KeyboardModifiers keys = {})
    {
        if (from.x() < 0) {
            m_grab.Missing(name, QStringLiteral("nothing of the kind on the schema"));
            return;
        }
        QWidget* box = form.ShemaBox();
        Mouse(box, QEvent::MouseButtonPress, from, Qt::LeftButton, keys);
        Mouse(box, QEvent::MouseMove, from + by / 2, Qt::LeftButton, keys);
        Mouse(box, QEvent::MouseMove, from + by, Qt::LeftButton, keys);
        Settle();
        m_grab.Save(&form, name);
        Mouse(box, QEvent::MouseButtonRelease, from + by, Qt::LeftButton, keys);
        Settle();
    }

    void Schema()
    {
        QWidget* window = Command(TFrameAction::TechnoChema, QStringLiteral("schema"), [](QWidget* w) {
            w->resize(1100, 760);
            Settle(300);
            // The whole mine in the window.
            if (QAction* whole = ::Command(w, QStringLiteral("Показать всю схему в окне")))
                whole->trigger();
            Settle(300);
        });
        auto* schema = dynamic_cast<TShema2DForm*>(window);
        if (!schema)
            return;
        if (QWidget* map = SchemaCommand(schema, QStringLiteral("Показать/скрыть карту схемы"),
                                         QStringLiteral("schema_map"))) {
            m_grab.Save(map->grab().toImage().scaled(map->size() * 3), QStringLiteral("schema_map_x3"));
            map->close();
        }
        for (auto [title, name] :
             {std::pair{"Шахта", "schema_menu_mine"}, std::pair{"Вид", "schema_menu_view"}})
            for (QAction* item : schema->menuBar()->actions())
                if (item->menu() && item->text().remove(u'&') == QString::fromUtf8(title)) {
                    schema->menuBar()->setActiveAction(item);
                    Settle(300);
                    m_grab.Save(item->menu(), QString::fromLatin1(name));
                    item->menu()->hide();
                }
        if (QAction* results = ::Command(schema, QStringLiteral("Результаты расчета на схеме")))
            for (QToolButton* button : schema->findChildren<QToolButton*>())
                if (button->defaultAction() == results && button->menu()) {
                    button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
                    Settle(300);
                    m_grab.Save(button->menu(), QStringLiteral("schema_results_menu"));
                    button->menu()->hide();
                }
        SchemaCommand(schema, QStringLiteral("Настройки отображения схемы"), QStringLiteral("schema_options"),
                      [this](QWidget* w) {
                          auto* form = static_cast<TOptionsForm*>(w);
                          for (int page = 0; page < form->Pages()->count(); ++page) {
                              form->Pages()->setCurrentIndex(page);
                              Settle(80);
                              m_grab.Save(w, QStringLiteral("schema_options_%1").arg(page + 1));
                          }
                          form->Pages()->setCurrentIndex(TOptionsForm::PageColors);
                          form->ElementTabs()->setCurrentIndex(2);
                          Settle(80);
                          m_grab.Save(w, QStringLiteral("schema_options_font"));
                          form->Pages()->setCurrentIndex(0);
                      });
        SchemaCommand(schema, QStringLiteral("Восстановление данных схемы"),
                      QStringLiteral("schema_restore"));
        // The export: the file dialog, then the picture's own dialog, whose
        // OK writes the whole schema.
        const QString exported = QDir(m_folder).filePath(QStringLiteral("schema.bmp"));
        // The dialog differs by the kind the file's name gives; the bitmap is written.
        QAction* exportCommand = ::Command(schema, QStringLiteral("Экспорт схемы в графический файл"));
        for (const char* kind : {"jpg", "emf", "bmp"}) {
            const QString file = QDir(m_folder).filePath(QStringLiteral("schema.") + QLatin1String(kind));
            const bool write = file == exported;
            m_grab.Grab([exportCommand] { exportCommand->trigger(); },
                        {{QStringLiteral("schema_export_file_") + QLatin1String(kind),
                          [file, kind](QWidget* w) {
                              auto* files = qobject_cast<QFileDialog*>(w);
                              if (!files)
                                  return;
                              for (const QString& filter : files->nameFilters())
                                  if (filter.contains(QStringLiteral("*.") + QLatin1String(kind)))
                                      files->selectNameFilter(filter);
                              if (auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                                  edit->setText(file);
                          },
                          [](QWidget* w) { static_cast<QDialog*>(w)->accept(); }},
                         {QStringLiteral("schema_export_") + QLatin1String(kind), {}, [write](QWidget* w) {
                              if (write)
                                  static_cast<TSaveBMPForm*>(w)->BtnOK()->click();
                              else
                                  static_cast<QDialog*>(w)->reject();
                          }}});
        }
        if (QImage picture(exported); !picture.isNull())
            m_grab.Save(picture, QStringLiteral("schema_export_image"));

        // Far out the ruler labels thin out while the ticks stay.
        // Pixels write fifty times the centimetres' numbers.
        const std::uint8_t shown = schema->Params().Units;
        const auto setUnits = [schema](int unit) {
            schema->EditParams([unit](TParams2D& p) { p.Units = std::uint8_t(unit); });
        };
        for (auto [zoom, unit, name] :
             {std::tuple{"2%", 1, "schema_zoom_002"}, std::tuple{"1%", 1, "schema_zoom_001"},
              std::tuple{"2%", 0, "schema_zoom_002_pixels"}}) {
            setUnits(unit);
            schema->ApplyZoomText(QString::fromLatin1(zoom));
            Settle(200);
            m_grab.Save(schema, QString::fromLatin1(name));
        }
        setUnits(shown);
        if (QAction* whole = ::Command(schema, QStringLiteral("Показать всю схему в окне")))
            whole->trigger();
        Settle(200);

        Fire(schema, QStringLiteral("Режим редактирования схемы"));
        Settle(200);
        m_grab.Save(schema, QStringLiteral("schema_editor"));
        // The gestures of the arrow tool.
        Drag(*schema, Where(*schema, [](const TSchemaHit&, bool found) { return !found; }),
             QPoint(schema->ShemaBox()->width() / 3, schema->ShemaBox()->height() / 3),
             QStringLiteral("schema_rubber_band"), Qt::ControlModifier);
        m_grab.Save(schema, QStringLiteral("schema_band_selected"));
        Drag(*schema,
             Where(*schema, [](const TSchemaHit& h, bool) { return h.Device && h.Device->Position() > 0.2; }),
             QPoint(25, 10), QStringLiteral("schema_device_drag"));
        // Labels show from a zoom on.
        for (int step = 0; step < 3; ++step)
            Fire(schema, QStringLiteral("Увеличение масштаба на один шаг"));
        if (QAction* numbers = ::Command(schema, QStringLiteral("Показать номера ветвей"));
            numbers && !numbers->isChecked())
            numbers->trigger();
        Settle(200);
        Drag(*schema, Where(*schema, [](const TSchemaHit& h, bool) { return h.BranchLabel; }), QPoint(15, 20),
             QStringLiteral("schema_label_drag"));
        const QPoint working =
            Where(*schema, [](const TSchemaHit& h, bool) { return h.Branch && !h.BranchLabel; });
        if (working.x() >= 0) {
            Mouse(schema->ShemaBox(), QEvent::MouseButtonPress, working, Qt::LeftButton);
            Mouse(schema->ShemaBox(), QEvent::MouseButtonRelease, working, Qt::LeftButton);
            Settle();
            SchemaCommand(schema, QStringLiteral("Свойства ветви или узла"),
                          QStringLiteral("working_properties"), [this](QWidget* w) {
                              auto* form = dynamic_cast<TBranchPropForm*>(w);
                              if (!form)
                                  return;
                              for (int tab = 0; tab < form->Tabs()->count(); ++tab) {
                                  form->Tabs()->setCurrentIndex(tab);
                                  Settle(80);
                                  m_grab.Save(w, QStringLiteral("working_properties_%1").arg(tab + 1));
                              }
                              // The sections and their chart while the document holds results.
                              if (form->Tabs()->count() > TBranchPropForm::SectionsTab) {
                                  form->Tabs()->setCurrentIndex(TBranchPropForm::SectionsTab);
                                  form->SwitchButton()->click();
                                  Settle();
                                  m_grab.Save(w, QStringLiteral("working_properties_chart"));
                              }
                              form->Tabs()->setCurrentIndex(0);
                          });
        }
        // The node's window, as the schema opens it for the node pointed at.
        if (Mine().Uzels().Count() > 0) {
            TUzel* node = Mine().Uzels()[0];
            m_grab.Grab(QStringLiteral("node_properties"),
                        [this, node] { m_windows.Libraries().Editors->ShowUzelProps(*Document(), node); });
            m_windows.Libraries().Editors->CloseUzelProps();
        }
        Fire(schema, QStringLiteral("Показать всю схему в окне"));
        TextBlock(*schema);
        SchemaCommand(schema, QStringLiteral("Выделить ветви и (или) узлы схемы"),
                      QStringLiteral("schema_select_all"));
        SchemaCommand(schema, QStringLiteral("Условные обозначения"), QStringLiteral("legend"));
        SchemaCommand(schema, QStringLiteral("Печать технологической схемы"), QStringLiteral("print_schema"),
                      [this, schema](QWidget* w) {
                          auto* form = static_cast<TPrintForm*>(w);
                          // The title block's parameters go with the legend.
                          if (!form->BoxLegend()->isChecked())
                              form->BoxLegend()->click();
                          Click(form->BtnShapkaParams(), QStringLiteral("print_schema_stamp"));
                          Click(form->PrinterBtn(), QStringLiteral("print_schema_setup"));
                          Click(form->BtnLegend(), QStringLiteral("passport"), [this](QWidget* p) {
                              auto* passport = static_cast<TFormPasport*>(p);
                              Click(passport->BtnSelect(), QStringLiteral("legend_choice"));
                              // A cell of the title block's second table, and its text.
                              passport->Grid(1)->setCurrentCell(0, 0);
                              Settle();
                              Click(passport->BtnSetText(), QStringLiteral("stamp_text"));
                          });
                          PrintedSheets(*schema, *form, QStringLiteral("print_schema_a3"), 42, 29.7, false);
                          // Fitted to A2 across, the drawing spans four A3 sheets.
                          PrintedSheets(*schema, *form, QStringLiteral("print_schema_a2_on_a3"), 59.4, 42,
                                        true);
                      });
        Fire(schema, QStringLiteral("Режим редактирования схемы"));
        // A working found from the document: centred and blinking.
        if (TDevice* gate = DeviceOfKind(dkGate)) {
            m_windows.Libraries().Schema->ShowOnSchema(*Document(), *gate->Branch(),
                                                       TSchemaObjectKind::Branch);
            Settle(700);
            m_grab.Save(schema, QStringLiteral("schema_found"));
        }
        schema->close();
        Settle();
    }

    // The dialog's sheets as the job prints them on A3 paper across, at 100
    // dots an inch, the schema fitted to a sheet of Width x Height cm: one
    // picture a sheet. Without the heading the sample's passport block and
    // the title block fit beside and below the schema on one A3 sheet.
    void PrintedSheets(TShema2DForm& schema, TPrintForm& form, const QString& name, double width,
                       double height, bool heading)
    {
        TSchemaPrintLayout layout = form.Layout();
        TPasport passport = layout.PassportValue();
        passport.MineName.Print = heading;
        layout.Passport = &passport;
        TPrinterMetrics paper;
        paper.LogPixelsX = paper.LogPixelsY = 100;
        paper.PhysicalWidth = RoundInt(42 / 2.54 * 100);
        paper.PhysicalHeight = RoundInt(29.7 / 2.54 * 100);
        paper.Landscape = true;
        if (!layout.ReadPrinterMetrics(paper)) {
            m_grab.Missing(name, QStringLiteral("no paper"));
            return;
        }
        layout.LegendHeightCm = MeasureLegendOf(Mine(), layout);
        if (!layout.FitToSheet(width, height, nullptr)) {
            m_grab.Missing(name, QStringLiteral("the blocks do not fit the sheet"));
            return;
        }
        TImageSheetPrinter sheets(paper.PhysicalWidth, paper.PhysicalHeight, paper.LogPixelsX);
        PrintSchema(sheets, SchemaPrintSource(schema), layout, LegendInputFor(Mine(), layout));
        int n = 0;
        for (const QImage& page : sheets.Pages)
            m_grab.Save(page, QStringLiteral("%1_%2").arg(name).arg(++n));
    }

    void TextBlock(TShema2DForm& schema)
    {
        const QPoint at =
            Where(schema, [](const TSchemaHit& h, bool) { return h.TextBlock && !h.TextBlock->DragMode(); });
        if (at.x() < 0) {
            m_grab.Missing(QStringLiteral("text_block"), QStringLiteral("no text block on the schema"));
            return;
        }
        QWidget* box = schema.ShemaBox();
        Mouse(box, QEvent::MouseButtonPress, at, Qt::LeftButton);
        Mouse(box, QEvent::MouseButtonRelease, at, Qt::LeftButton);
        Settle();
        TTextBlock2D* block = nullptr;
        {
            TSchemaHit h;
            schema.FindObjectAt(at, false, h);
            block = h.TextBlock;
        }
        const QPoint handle = Where(schema, [block](const TSchemaHit& h, bool) {
            return block && h.TextBlock == block && block->DragMode() == 1;
        });
        Drag(schema, handle, QPoint(10, 25), QStringLiteral("schema_text_block_turn"));
        Mouse(box, QEvent::MouseButtonPress, at, Qt::LeftButton);
        Mouse(box, QEvent::MouseButtonRelease, at, Qt::LeftButton);
        Settle();
        // The text-block tool's click on an empty place opens the editor of a new block.
        Fire(&schema, QStringLiteral("Добавить текстовый блок на схему"));
        const QPoint empty = Where(schema, [](const TSchemaHit&, bool found) { return !found; });
        m_grab.Grab(QStringLiteral("text_block"), [box, empty] {
            Mouse(box, QEvent::MouseButtonPress, empty, Qt::LeftButton);
            Mouse(box, QEvent::MouseButtonRelease, empty, Qt::LeftButton);
        });
        Fire(&schema, QStringLiteral("Выбор и перемещение объектов"));
    }

    // ---- the 3D window ------------------------------------------------------------

    void Scene3D()
    {
        QWidget* window = Command(TFrameAction::TopologyChema, QStringLiteral("scene3d"), [](QWidget* w) {
            w->resize(1000, 720);
            Settle(400);
        });
        auto* scene = dynamic_cast<TTopolChemaForm*>(window);
        if (!scene)
            return;
        QMenu* seams = scene->LayersMenu();
        seams->popup(scene->LayersButton()->mapToGlobal(QPoint(0, scene->LayersButton()->height())));
        Settle(200);
        m_grab.Save(seams, QStringLiteral("scene3d_seams_menu"));
        seams->hide();
        Fire(scene, QStringLiteral("Объемные элементы"));
        Settle(300);
        m_grab.Save(scene, QStringLiteral("scene3d_volumetric"));
        Fire(scene, QStringLiteral("Номера выработок"));
        Settle(300);
        // The numbers are painted over the frame, which a grab of the window leaves out.
        m_grab.Save(scene->GLCtrl().grabFramebuffer(), QStringLiteral("scene3d_numbers"));
        scene->close();
        Settle();
    }

    // A split for real while the working is selected: the frame's sum forgets the old working.
    void SplitForReal()
    {
        ChooseWorking(DeviceOfKind(dkGate)->Branch());
        m_grab.Save(Main().StatusPanels(), QStringLiteral("frame_status_before_split"));
        m_grab.Grab(
            QStringLiteral("split_working_one_node"), [this] { Trigger(TFrameAction::BranchBreak); },
            [](QWidget* w) { static_cast<TBranchBreakForm*>(w)->UzelCountEdit()->setValue(1); },
            [](QWidget* w) { static_cast<TBranchBreakForm*>(w)->OkButton()->click(); });
        Settle(200);
        m_grab.Save(Main().StatusPanels(), QStringLiteral("frame_status_after_split"));
    }

    // Two more documents cascade below the first.
    void Cascade()
    {
        Trigger(TFrameAction::FileNew);
        Trigger(TFrameAction::FileNew);
        Trigger(TFrameAction::WinCascade);
        Settle(300);
        m_grab.Save(&Main(), QStringLiteral("frame_cascade"));
    }

    TProgramWindows& m_windows;
    TGrabber& m_grab;
    QString m_mine;
    QString m_folder;
    QString m_database;
};

// The pictures the help's pages show, by name.
QStringList HelpPictureNames(const QString& helpFolder)
{
    static const QRegularExpression picture(QStringLiteral("src=\"img/([A-Za-z0-9_-]+)\\.png\""));
    QStringList names;
    const QDir help(helpFolder);
    for (const QString& page : help.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        QFile file(help.filePath(page));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = picture.globalMatch(text); m.hasNext();)
            names << m.next().captured(1);
    }
    names.removeDuplicates();
    names.sort();
    return names;
}

// A screen picture as small as PNG keeps it without loss: a palette when it
// has few colours, no alpha channel, the strongest compression.
QByteArray CompactPng(const QImage& picture)
{
    QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QList<QRgb> colours;
    QSet<QRgb> seen;
    for (int y = 0; y < image.height() && colours.size() <= 256; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width() && colours.size() <= 256; ++x)
            if (!seen.contains(line[x])) {
                seen.insert(line[x]);
                colours << line[x];
            }
    }
    if (colours.size() <= 256)
        image = image.convertToFormat(QImage::Format_Indexed8, colours, Qt::ThresholdDither);
    else
        image = image.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(0); // the strongest compression
    return writer.write(image) ? bytes : QByteArray();
}

bool WriteHelpPictures(const QString& helpFolder, const QString& pictures, TGrabber& grab)
{
    const QStringList names = HelpPictureNames(helpFolder);
    const QDir images(QDir(helpFolder).filePath(QStringLiteral("img")));
    if (names.isEmpty() || !QDir().mkpath(images.path())) {
        std::fprintf(stderr, "grabwindows: no help pages in %s\n", qPrintable(helpFolder));
        return false;
    }
    bool complete = true;
    qint64 total = 0;
    for (const QString& name : names) {
        const QImage picture(QDir(pictures).filePath(name + QStringLiteral(".png")));
        const QByteArray bytes = picture.isNull() ? QByteArray() : CompactPng(picture);
        if (bytes.isEmpty()) {
            grab.Missing(name, QStringLiteral("a help page shows it, the walk made no such picture"));
            complete = false;
            continue;
        }
        try {
            SaveWholeFile(images.filePath(name + QStringLiteral(".png")), bytes);
        } catch (const std::exception&) {
            grab.Missing(name, QStringLiteral("the help picture could not be written"));
            complete = false;
            continue;
        }
        total += bytes.size();
    }
    for (const QString& file : images.entryList({QStringLiteral("*.png")}, QDir::Files))
        if (!names.contains(QFileInfo(file).completeBaseName()))
            QFile::remove(images.filePath(file));
    std::printf("%lld help pictures, %lld bytes, in %s\n", static_cast<long long>(names.size()),
                static_cast<long long>(total), qPrintable(images.path()));
    return complete;
}

// The walk's documents folder, as a user has one: the mines, their exports
// and the pump database lie there, and the pictures show their paths. It has
// the same name on every run and machine, not one under the temporary folder
// (a developer's own, or a random name), so that no picture names a path of
// the machine that made it and the pictures stay put between runs. One run at
// a time owns it, through a lock the system drops with a run that dies; a
// folder the tool did not make is never emptied.
class TDocumentsFolder {
public:
    static QString Fixed() { return QStringLiteral("/tmp/Документы"); }

    TDocumentsFolder() = default;
    TDocumentsFolder(const TDocumentsFolder&) = delete;
    TDocumentsFolder& operator=(const TDocumentsFolder&) = delete;
    ~TDocumentsFolder()
    {
        if (m_owned)
            QDir(Fixed()).removeRecursively();
        if (m_lock >= 0)
            ::close(m_lock);
    }

    // Waits up to Wait milliseconds for another run to give the folder up.
    bool Take(int wait)
    {
        m_lock = ::open("/tmp/.grabwindows.lock", O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        if (m_lock < 0)
            return false;
        QElapsedTimer waited;
        waited.start();
        while (::flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK || waited.elapsed() >= wait)
                return false;
            ::usleep(200000);
        }
        const QFileInfo folder(Fixed());
        if (folder.exists() && (folder.isSymLink() || !folder.isDir() || folder.ownerId() != ::getuid() ||
                                !QFileInfo::exists(Mark())))
            return false;
        // What a run that died left there goes first.
        QDir(Fixed()).removeRecursively();
        QFile mark(Mark());
        if (!QDir().mkpath(Fixed()) || !mark.open(QIODevice::WriteOnly))
            return false;
        m_owned = true;
        return true;
    }

private:
    static QString Mark() { return Fixed() + QStringLiteral("/.grabwindows"); }

    int m_lock = -1;
    bool m_owned = false;
};

// The files of one folder into another (made when missing).
bool CopyFiles(const QString& from, const QString& to)
{
    const QDir source(from);
    const QStringList files = source.entryList(QDir::Files, QDir::Name);
    if (!source.exists() || files.isEmpty() || !QDir().mkpath(to))
        return false;
    for (const QString& file : files)
        if (!QFile::copy(source.filePath(file), QDir(to).filePath(file)))
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const bool helpPictures = argc > 1 && std::strcmp(argv[1], "--help-pictures") == 0;
    if (helpPictures) {
        --argc;
        ++argv;
    }
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: grabwindows OUTDIR [MINE.tnv]\n"
                             "       grabwindows --help-pictures HELPDIR [MINE.tnv]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "grabwindows: no display\n");
        return 77;
    }
    // A first start's settings in a folder of their own, before anything reads them.
    QTemporaryDir scratch;
    qputenv("XDG_CONFIG_HOME", QDir(scratch.path()).filePath(QStringLiteral("config")).toLocal8Bit());
    // The help's pictures wait for another run's walk; any other run takes
    // a documents folder of its own when the shared one is busy.
    TDocumentsFolder shared;
    QString documents = TDocumentsFolder::Fixed();
    if (!shared.Take(helpPictures ? 600000 : 0)) {
        if (helpPictures) {
            std::fprintf(stderr, "grabwindows: %s is busy or not the tool's own\n", qPrintable(documents));
            return 2;
        }
        documents = QDir(scratch.path()).filePath(QStringLiteral("Документы"));
    }
    // As the program does: the allocator policy for the whole process first.
    SetProgramAllocatorPolicy();
    const std::function<void()> restoreEnvironment = UseRussianLocale();
    TApplication app(argc, argv);
    restoreEnvironment();
    ClearUpperVectorState();
    // A steady text cursor: a picture does not depend on the moment of its blink.
    QApplication::setCursorFlashTime(0);
    InstallFontSubstitutes();
    InstallRussianQtTranslations(app);
    const QString target = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString folder = helpPictures ? QDir(scratch.path()).filePath(QStringLiteral("pictures")) : target;
    const QString source =
        QFileInfo(argc == 3 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(TNV_SAMPLE_MINE))
            .absoluteFilePath();
    if (!QDir().mkpath(folder) || !QFileInfo::exists(source)) {
        std::fprintf(stderr, "grabwindows: no folder %s or no mine %s\n", qPrintable(folder),
                     qPrintable(source));
        return 2;
    }
    // The walk's drags change the mine, and the pump and reducer windows may
    // write their database: copies take both.
    const QString mines = QDir(documents).filePath(QStringLiteral("Шахты"));
    const QString mine = QDir(mines).filePath(QFileInfo(source).fileName());
    const QString database = QDir(documents).filePath(QStringLiteral("DBWaterPumps"));
    if (!QDir().mkpath(mines) || !QFile::copy(source, mine) ||
        !CopyFiles(QStringLiteral(TNV_STARTER_DATABASE), database)) {
        std::fprintf(stderr, "grabwindows: the mine or the starter database %s could not be copied into %s\n",
                     TNV_STARTER_DATABASE, qPrintable(documents));
        return 2;
    }
    TConfigEnvironment environment = TConfigEnvironment::System();
    environment.DocumentsFolder = documents;
    TQtMessageService messages;
    SetExceptionReporter([&messages](const QString& text) { messages.Error(ProgramCaption(), text); });
    // What "tarnuvelle -install" does: every default written, so that the
    // run starts without the first start's message.
    TProgramRun(QStringList{QStringLiteral("-install")}, messages, environment).Run({});
    TGrabber grab(folder);
    grab.WatchForUnexpected();
    TProgramRun run({mine}, messages, environment);
    AddLibraryUnitSteps(run);
    // Whatever happens, the walk does not hang a script.
    QTimer::singleShot(300000, [] {
        std::fprintf(stderr, "grabwindows: gave up after five minutes\n");
        std::_Exit(3);
    });
    const int code = run.Run([&](TProgramRun& r) {
        auto windows = std::make_unique<TProgramWindows>(r, messages, QDir::currentPath());
        TProgramWindows* w = windows.get();
        QTimer::singleShot(0, [&, w] {
            QElapsedTimer opening;
            opening.start();
            while (!w->Frame().GetActiveChild() && opening.elapsed() < 20000)
                Settle(100);
            if (!w->Frame().GetActiveChild()) {
                grab.Missing(QStringLiteral("frame"), QStringLiteral("the sample mine did not open"));
            } else {
                Settle(300);
                TWalk(*w, grab, mine, database).Run();
            }
            QCoreApplication::exit(0);
        });
        return windows;
    });
    SetExceptionReporter({});
    // Every road the walk took handed its windows the program's service.
    for (const QString& window : WindowsGivenNoMessages())
        grab.Missing(window, QStringLiteral("was given no message service"));
    std::printf("%d pictures in %s\n", grab.Written(), qPrintable(folder));
    if (helpPictures && !WriteHelpPictures(target, folder, grab))
        return 1;
    return code == 0 && grab.MissingCount() == 0 ? 0 : 1;
}
