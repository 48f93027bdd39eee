// The application object catches what a slot throws: the error box gets the
// text and the event loop goes on; a key that widgets hand round in a circle
// ends at its second round. Needs its own program (its own application
// object).
#include "app/common/Application.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <stdexcept>

namespace {

// Hands every key it gets to its child, as a table hands keys to its cell
// editor; the child leaves them, so they come back up to it.
class TForwarder : public QWidget {
public:
    QWidget* Child = nullptr;
    int Rounds = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (++Rounds > 100)
            return; // it would go on until the stack runs out
        QCoreApplication::sendEvent(Child, event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    QStringList shown;
    SetExceptionReporter([&](const QString& text) { shown << text; });
    bool after = false;
    QObject receiver;
    QTimer::singleShot(0, &receiver, [] { throw std::runtime_error("Неверно указано число"); });
    QTimer::singleShot(10, &receiver, [&] { after = true; });
    QTimer::singleShot(50, &app, &QCoreApplication::quit);
    app.exec();
    if (shown != QStringList{QStringLiteral("Неверно указано число")} || !after) {
        std::fprintf(stderr, "shown %d texts, loop went on: %d\n", int(shown.size()), int(after));
        return 1;
    }
    TForwarder parent;
    parent.Child = new QWidget(&parent);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QCoreApplication::sendEvent(parent.Child, &key);
    if (parent.Rounds != 1) {
        std::fprintf(stderr, "the key went round %d times\n", parent.Rounds);
        return 1;
    }
    return 0;
}
