// Writes the fire-engine pictures "EMF1" and "EMF2" of the schema through our
// own metafile writer:  mkfireengine DIR  (resources/pictures holds them).
#include "model/base/WholeFile.h"
#include "model/symbols/FireEnginePicture.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkfireengine DIR\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    try {
        SaveWholeFile(dir.filePath(QStringLiteral("EMF1.emf")), FireEngineMetafileBytes(false));
        SaveWholeFile(dir.filePath(QStringLiteral("EMF2.emf")), FireEngineMetafileBytes(true));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
