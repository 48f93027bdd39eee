// Stands in for the program in the tests of the desktop's launch road: it
// listens under the service TNV_FAKE_SERVICE and appends to the file
// TNV_FAKE_LOG a line "start" with its arguments, then a line "open" with the
// files of each request (joined by "|"). It ends after TNV_FAKE_REQUESTS
// requests (1 when unset; 0: at once), without listening when TNV_FAKE_LISTEN
// is "0", and after a minute in any case.
#include "app/dde/DdeServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

namespace {

void Log(const QString& line)
{
    QFile f(qEnvironmentVariable("TNV_FAKE_LOG"));
    if (f.open(QIODevice::Append))
        f.write((line + u'\n').toUtf8());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Log((QStringList{QStringLiteral("start")} + app.arguments().mid(1)).join(u' '));
    const int requests = qEnvironmentVariableIsSet("TNV_FAKE_REQUESTS")
                             ? qEnvironmentVariableIntValue("TNV_FAKE_REQUESTS")
                             : 1;
    if (requests <= 0 || qEnvironmentVariable("TNV_FAKE_LISTEN") == u"0")
        return 0;
    TDdeServer server;
    server.setServiceName(qEnvironmentVariable("TNV_FAKE_SERVICE"));
    int seen = 0;
    QObject::connect(&server, &TDdeServer::openListRequested, [&](const QStringList& paths) {
        Log(QStringLiteral("open ") + paths.join(u'|'));
        if (++seen == requests)
            QCoreApplication::quit();
    });
    QObject::connect(&server, &TDdeServer::startFinished, [](TDdeServer::TStartResult r) {
        if (r != TDdeServer::TStartResult::Listening)
            QCoreApplication::exit(1);
    });
    server.start();
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(2); });
    return app.exec();
}
