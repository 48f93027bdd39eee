// tnvdde: hands one execute string, or a list of files to open, to a running
// Tarnuvelle.
//   tnvdde [--server NAME] [--timeout MS] '[open("/data/a.tnv")]'
//   tnvdde [--server NAME] [--timeout MS] --open FILE...
// Exit codes: 0 taken, 1 no server, 2 usage, 3 refused or no answer in time.
//
// The desktop's "open" (its entry runs --launch %F): the files go to the
// running program, or one is started with -dde and gets them once it listens;
// without files the program is just started. The program is the tarnuvelle
// beside tnvdde unless --program names another; the server defaults to its
// name; --timeout is how long a started program may take to listen.
//   tnvdde [--server NAME] [--timeout MS] [--program PATH] --launch [FILE...]
// Exit codes: 0 taken (or started), 1 the program could not be started,
// 2 usage, 3 refused, or the started program ended or did not listen in time.
#include "app/dde/DdeClient.h"
#include "app/dde/DdeLaunch.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>

namespace {

int Usage()
{
    std::fputs("usage: tnvdde [--server NAME] [--timeout MS] EXECUTE-STRING\n"
               "       tnvdde [--server NAME] [--timeout MS] --open FILE...\n"
               "       tnvdde [--server NAME] [--timeout MS] [--program PATH] --launch [FILE...]\n",
               stderr);
    return 2;
}

int Launch(QString program, QString server, int waitMs, const QStringList& files)
{
    if (program.isEmpty())
        program = QCoreApplication::applicationDirPath() + QStringLiteral("/tarnuvelle");
    TDdeLaunch launch;
    launch.Program = program;
    launch.ServiceName = server.isEmpty() ? DdeServiceNameFor(program) : server;
    if (waitMs > 0)
        launch.WaitMs = waitMs;
    if (!files.isEmpty()) {
        QStringList skipped;
        launch.Request = BuildDdeOpenMacro(files, &skipped);
        for (const QString& s : skipped)
            std::fprintf(stderr, "tnvdde: cannot pass %s\n", qUtf8Printable(s));
        if (launch.Request.isEmpty())
            return 2;
    }
    switch (LaunchDdeRequest(launch)) {
    case TDdeLaunchResult::Delivered:
    case TDdeLaunchResult::Started:
        return 0;
    case TDdeLaunchResult::StartFailed:
        std::fprintf(stderr, "tnvdde: cannot start %s\n", qUtf8Printable(QDir::toNativeSeparators(program)));
        return 1;
    case TDdeLaunchResult::NotListening:
        std::fprintf(stderr, "tnvdde: %s did not take the request\n", qUtf8Printable(program));
        return 3;
    case TDdeLaunchResult::Refused:
        std::fputs("tnvdde: request refused\n", stderr);
        return 3;
    }
    return 3;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString server;
    QString program;
    int timeoutMs = 0;
    bool openFiles = false;
    bool launch = false;

    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString opt = args.takeFirst();
        if (opt == u"--") {
            break;
        } else if (opt == u"--open") {
            openFiles = true;
            break; // everything after names a file
        } else if (opt == u"--launch") {
            launch = true;
            break; // everything after names a file
        } else if (opt == u"--server" || opt == u"--timeout" || opt == u"--program") {
            if (args.isEmpty())
                return Usage();
            const QString value = args.takeFirst();
            if (opt == u"--server") {
                if (value.isEmpty())
                    return Usage();
                server = value;
            } else if (opt == u"--program") {
                program = value;
            } else {
                bool ok = false;
                timeoutMs = value.toInt(&ok);
                if (!ok || timeoutMs <= 0)
                    return Usage();
            }
        } else {
            return Usage();
        }
    }

    if (launch)
        return Launch(program, server, timeoutMs, args);
    if (!program.isEmpty())
        return Usage();
    if (server.isEmpty())
        server = QStringLiteral("tarnuvelle");
    if (timeoutMs == 0)
        timeoutMs = DdeDefaultRequestTimeoutMs;

    QString request;
    if (openFiles) {
        QStringList skipped;
        request = BuildDdeOpenMacro(args, &skipped);
        for (const QString& s : skipped)
            std::fprintf(stderr, "tnvdde: cannot pass %s\n", qUtf8Printable(s));
        if (args.isEmpty() || request.isEmpty())
            return Usage();
    } else {
        if (args.size() != 1)
            return Usage();
        request = args.first();
    }

    switch (SendDdeExecute(server, request, timeoutMs)) {
    case TDdeSendResult::Delivered:
        return 0;
    case TDdeSendResult::NoServer: {
        QString why;
        const QString path = DdeSocketPath(server, &why);
        if (path.isEmpty())
            std::fprintf(stderr, "tnvdde: no server: no folder of this user's own for the socket (%s)\n",
                         qUtf8Printable(why));
        else
            std::fprintf(stderr, "tnvdde: no server %s\n", qUtf8Printable(path));
        return 1;
    }
    case TDdeSendResult::Busy:
        std::fputs("tnvdde: the program is busy\n", stderr);
        return 3;
    case TDdeSendResult::Refused:
        std::fputs("tnvdde: request refused\n", stderr);
        return 3;
    case TDdeSendResult::TimedOut:
        std::fputs("tnvdde: no answer\n", stderr);
        return 3;
    case TDdeSendResult::Untrusted:
        std::fprintf(stderr, "tnvdde: %s is served by another user: nothing sent\n",
                     qUtf8Printable(DdeSocketPath(server)));
        return 3;
    }
    return 3;
}
