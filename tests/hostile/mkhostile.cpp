// mkhostile FOLDER [--small]: writes the hostile input files into FOLDER
// and lists them, one "KIND PATH" a line, as `tnvtool read KIND PATH` takes
// them. The large files are sparse.
#include "tests/hostile/HostileFiles.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.size() > 2 || (args.size() == 2 && args[1] != QLatin1String("--small"))) {
        std::fprintf(stderr, "usage: mkhostile FOLDER [--small]\n");
        return 2;
    }
    if (!QDir().mkpath(args[0])) {
        std::fprintf(stderr, "cannot make %s\n", qUtf8Printable(args[0]));
        return 1;
    }
    try {
        const auto sizes = args.size() == 2 ? THostileSizes::Small() : THostileSizes::Full();
        for (const THostileFile& f : WriteHostileFiles(args[0], sizes))
            std::printf("%s %s\n", qUtf8Printable(f.Kind), qUtf8Printable(f.Path));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
