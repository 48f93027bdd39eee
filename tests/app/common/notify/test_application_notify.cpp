// The application object catches what a slot throws: the error box gets the
// text and the event loop goes on. Needs its own program (its own
// application object).
#include "app/common/Application.h"

#include <QTimer>

#include <cstdio>
#include <stdexcept>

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
    return 0;
}
