/*
 * Starts the Qt application and passes the arguments after the program path and a Qt message
 * service to the program run. Returns the run's exit code.
 */
#include "ProgramRun.h"
#include "QtMessageService.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TQtMessageService messages;
    TProgramRun run(QCoreApplication::arguments().mid(1), messages);
    return run.Run([](TProgramRun&) {
        // Stands in for the frame window until it exists.
        auto frame = std::make_unique<QMainWindow>();
        frame->setWindowTitle(ProgramCaption());
        frame->resize(800, 600);
        frame->show();
        return frame;
    });
}
