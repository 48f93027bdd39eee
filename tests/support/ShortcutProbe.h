#pragma once
// Which action a key reaches: the shortcut events the application delivers
// are recorded (receiver and whether Qt found the key ambiguous) and, while
// blocking, held back so that no command runs. Keys are pressed as the
// window system presses them, at the focus widget of the active window.
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QSet>
#include <QShortcutEvent>
#include <QTest>
#include <QWidget>

#include <algorithm>

class TShortcutProbe : public QObject {
public:
    struct TDelivery {
        QPointer<QObject> Receiver;
        QString Name; // the receiver's object name
        bool Ambiguous = false;
    };

    explicit TShortcutProbe(bool blocking = true) : m_blocking(blocking) { qApp->installEventFilter(this); }
    ~TShortcutProbe() override { qApp->removeEventFilter(this); }

    void SetBlocking(bool on) { m_blocking = on; }
    QList<TDelivery> Deliveries;

    // The key pressed in the window (made active first); what it reached.
    QList<TDelivery> Press(QWidget* window, const QKeySequence& key)
    {
        Deliveries.clear();
        if (QApplication::activeWindow() != window) {
            window->activateWindow();
            QApplication::setActiveWindow(window);
            QApplication::processEvents();
        }
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != window)
            target = window;
        m_target = target;
        const QKeyCombination k = key[0];
        QTest::keyClick(target, k.key(), k.keyboardModifiers());
        m_target = nullptr;
        return Deliveries;
    }

    // The object name of the one action reached, "ambiguous" when Qt found
    // several, "" when none.
    QString Reached(QWidget* window, const QKeySequence& key)
    {
        const QList<TDelivery> d = Press(window, key);
        if (d.isEmpty())
            return QString();
        if (d.size() > 1 || d[0].Ambiguous)
            return QStringLiteral("ambiguous");
        return d[0].Name;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Shortcut) {
            auto* se = static_cast<QShortcutEvent*>(event);
            QString name = watched->objectName();
            if (auto* a = qobject_cast<QAction*>(watched); a && name.isEmpty())
                name = a->text();
            Deliveries << TDelivery{watched, name, se->isAmbiguous()};
            return m_blocking;
        }
        // A key no shortcut took does not reach the widget while blocking.
        if (m_blocking && m_target && watched == m_target &&
            (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
            return true;
        return false;
    }

private:
    bool m_blocking;
    QPointer<QWidget> m_target;
};

// Every key of every action of the program's windows (each action's
// shortcuts, none repeated).
inline QList<QKeySequence> ProgramShortcutKeys()
{
    QList<QKeySequence> keys;
    for (QWidget* w : QApplication::allWidgets())
        for (QAction* a : w->actions())
            for (const QKeySequence& k : a->shortcuts())
                if (!k.isEmpty() && !keys.contains(k))
                    keys << k;
    return keys;
}
