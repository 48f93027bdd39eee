// tnvdde: hands one execute string, or a list of files to open, to a running
// Tarnuvelle.
//   tnvdde [--server NAME] [--timeout MS] '[open("/data/a.tnv")]'
//   tnvdde [--server NAME] [--timeout MS] --open FILE...
// Exit codes: 0 taken, 1 no server, 2 usage, 3 refused or no answer in time.
#include "app/dde/DdeClient.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

int Usage()
{
    std::fputs("usage: tnvdde [--server NAME] [--timeout MS] EXECUTE-STRING\n"
               "       tnvdde [--server NAME] [--timeout MS] --open FILE...\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString server = QStringLiteral("tarnuvelle");
    int timeoutMs = DdeDefaultRequestTimeoutMs;
    bool openFiles = false;

    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString opt = args.takeFirst();
        if (opt == u"--") {
            break;
        } else if (opt == u"--open") {
            openFiles = true;
            break; // everything after names a file
        } else if (opt == u"--server" || opt == u"--timeout") {
            if (args.isEmpty())
                return Usage();
            const QString value = args.takeFirst();
            if (opt == u"--server") {
                server = value;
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

    QString request;
    if (openFiles) {
        QStringList skipped;
        request = BuildDdeOpenMacro(args, &skipped);
        for (const QString& s : skipped)
            std::fprintf(stderr, "tnvdde: cannot pass %s\n", qUtf8Printable(s));
        if (args.isEmpty() || request.isEmpty())
            return Usage();
    } else {
        if (args.size() != 1 || server.isEmpty())
            return Usage();
        request = args.first();
    }

    switch (SendDdeExecute(server, request, timeoutMs)) {
    case TDdeSendResult::Delivered:
        return 0;
    case TDdeSendResult::NoServer:
        std::fprintf(stderr, "tnvdde: no server %s\n", qUtf8Printable(DdeSocketPath(server)));
        return 1;
    case TDdeSendResult::Busy:
        std::fputs("tnvdde: the program is busy\n", stderr);
        return 3;
    case TDdeSendResult::Refused:
        std::fputs("tnvdde: request refused\n", stderr);
        return 3;
    case TDdeSendResult::TimedOut:
        std::fputs("tnvdde: no answer\n", stderr);
        return 3;
    }
    return 3;
}
