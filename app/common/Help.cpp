#include "app/common/Help.h"

#include "app/common/HelpPlaces.h"

#include "model/base/MessageService.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace {
const char* const HelpContextProperty = "helpContext";
}

QString ProgramRoot()
{
    return ProgramRootOf(QCoreApplication::applicationDirPath());
}

void SetHelpContext(QWidget* widget, int context)
{
    widget->setProperty(HelpContextProperty, context);
}

int OwnHelpContext(const QWidget* widget)
{
    return widget->property(HelpContextProperty).toInt();
}

int HelpContextOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const int c = OwnHelpContext(w))
            return c;
    return 0;
}

namespace {
// F1 in an open menu: the highlighted item's context, else the menu's own
// through its parents (a submenu takes its menu's, a menu its window's).
int MenuHelpContext(const QMenu* menu)
{
    if (const QAction* item = menu->activeAction())
        if (const int c = item->property(HelpContextProperty).toInt(); c > 0)
            return c;
    return HelpContextOf(menu);
}
} // namespace

THelp& THelp::instance()
{
    static THelp help;
    return help;
}

QString THelp::root() const
{
    return m_root.isEmpty() ? ProgramRoot() : m_root;
}

QString THelp::helpFile() const
{
    return pageFile(0);
}

QString THelp::pageFile(int context) const
{
    return root() + QStringLiteral("Help/") + HelpPageOf(context);
}

QUrl THelp::url(int context) const
{
    QUrl u = QUrl::fromLocalFile(pageFile(context));
    if (context > 0)
        u.setFragment(QStringLiteral("context-%1").arg(context));
    return u;
}

bool THelp::show(int context)
{
    const QString file = pageFile(context);
    if (!QFileInfo(file).isFile()) {
        const QString text = HelpMissingText(QDir::toNativeSeparators(file));
        if (m_missing)
            m_missing(text);
        else
            qWarning("%s", qUtf8Printable(text));
        return false;
    }
    const QUrl u = url(context);
    return m_opener ? m_opener(u) : QDesktopServices::openUrl(u);
}

QString HelpMissingText(const QString& helpFile)
{
    return QStringLiteral("Файл справки %1 не найден").arg(helpFile);
}

bool ShowHelp(int context)
{
    return THelp::instance().show(context);
}

bool ShowHelpContents()
{
    return THelp::instance().showContents();
}

bool ShowHelpFor(const QWidget* widget)
{
    const int context = widget ? HelpContextOf(widget) : 0;
    return context > 0 && ShowHelp(context);
}

bool THelpKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        if (watched != menu)
            return false;
        const int context = MenuHelpContext(menu);
        if (context <= 0)
            return false;
        // As a menu item's help does: the menus close, the page opens.
        for (QWidget* popup = menu; popup; popup = QApplication::activePopupWidget()) {
            popup->close();
            if (popup == QApplication::activePopupWidget())
                break; // one that stays open ends the walk
        }
        ShowHelp(context);
        return true;
    }
    // The key reaches its window's focus widget first, then its parents: act
    // once. The window's own focus, not the application's: a window just
    // raised gets its keys before the window system has made it active.
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target)
        return false;
    if (QWidget* focus = target->window()->focusWidget(); focus && focus != target)
        return false;
    const int context = HelpContextOf(target);
    if (context <= 0)
        return false;
    ShowHelp(context);
    return true;
}

void ReportMissingHelpTo(IMessageService* messages)
{
    if (!messages) {
        THelp::instance().setMissingHandler(nullptr);
        return;
    }
    THelp::instance().setMissingHandler(
        [messages](const QString& text) { messages->Error(ProgramCaption(), text); });
}
