#pragma once
// A window showing a sample mine, with mouse events sent to its paint box as
// the window system sends them, and scans for what lies under the mouse.
#include "tests/schema2d/window/Schema2DFixture.h"

#include <QApplication>
#include <QMouseEvent>

#include <functional>

class SchemaMouse : public TSchema2DFixture { };

// What the test looks for under the mouse.
using THitWanted = std::function<bool(const TSchemaHit&, bool)>;

class SchemaMouseOnMine : public SchemaMouse {
protected:
    void SetUp() override
    {
        SchemaMouse::SetUp();
        doc = Open(QStringLiteral("Мышь.tnv"), 60);
        F7();
        Form().resize(1000, 700);
        QApplication::processEvents();
        Box()->repaint();
        QApplication::processEvents();
    }
    QWidget* Box() { return Form().ShemaBox(); }
    // The first point of a coarse scan where Wanted holds.
    QPoint Where(const THitWanted& wanted)
    {
        for (int y = 10; y < Box()->height() - 10; y += 3)
            for (int x = 10; x < Box()->width() - 10; x += 3) {
                TSchemaHit h;
                const bool found = Form().FindObjectAt(QPoint(x, y), false, h);
                if (wanted(h, found))
                    return QPoint(x, y);
            }
        ADD_FAILURE() << "nothing of the kind on the schema";
        return QPoint(-1, -1);
    }
    QPoint Empty()
    {
        return Where([](const TSchemaHit&, bool found) { return !found; });
    }
    QPoint OnWorking()
    {
        return Where([](const TSchemaHit& h, bool) { return h.Branch && !h.BranchLabel; });
    }
    QPoint OnNode()
    {
        return Where([](const TSchemaHit& h, bool) { return h.Node && !h.NodeLabel && !h.ResultLabel; });
    }
    // A move as the window system sends it, with the buttons held.
    void Move(const QPoint& p, Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers keys = {})
    {
        QMouseEvent e(QEvent::MouseMove, p, Box()->mapToGlobal(p), Qt::NoButton, held, keys);
        QApplication::sendEvent(Box(), &e);
    }
    void Send(QEvent::Type type, const QPoint& p, Qt::MouseButton button, Qt::KeyboardModifiers keys)
    {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, p, Box()->mapToGlobal(p), button, held, keys);
        QApplication::sendEvent(Box(), &e);
    }
    void Press(Qt::MouseButton b, Qt::KeyboardModifiers k, const QPoint& p)
    {
        Send(QEvent::MouseButtonPress, p, b, k);
    }
    void Release(Qt::MouseButton b, Qt::KeyboardModifiers k, const QPoint& p)
    {
        Send(QEvent::MouseButtonRelease, p, b, k);
    }
    void Click(Qt::MouseButton b, Qt::KeyboardModifiers k, const QPoint& p)
    {
        Press(b, k, p);
        Release(b, k, p);
    }
    TSchemaHit At(const QPoint& p)
    {
        TSchemaHit h;
        Form().FindObjectAt(p, false, h);
        return h;
    }
    TChildForm* doc = nullptr;
};
