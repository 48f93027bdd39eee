// mkicons: writes the program's icon for the desktop's icon theme, drawn by
// the program's own painter: a PNG for each size of the hicolor theme and the
// scalable SVG.
//   mkicons FOLDER    FOLDER/<n>x<n>/apps/tarnuvelle.png, FOLDER/scalable/apps/tarnuvelle.svg
// A file that cannot be written exits 1, wrong use exits 2.
#include "model/canvas/ProgramIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 1 || args[0].startsWith(u'-')) {
        std::fputs("usage: mkicons FOLDER\n", stderr);
        return 2;
    }
    const QDir root(args[0]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = root.filePath(QStringLiteral("%1x%1/apps").arg(size));
        const QString file = folder + QStringLiteral("/tarnuvelle.png");
        if (!QDir().mkpath(folder) || !ProgramIconImage(size).save(file, "PNG")) {
            std::fprintf(stderr, "mkicons: cannot write %s\n", qUtf8Printable(file));
            return 1;
        }
    }
    const QString folder = root.filePath(QStringLiteral("scalable/apps"));
    const QString file = folder + QStringLiteral("/tarnuvelle.svg");
    QDir().mkpath(folder);
    constexpr int Units = 256;
    QSvgGenerator svg;
    svg.setFileName(file);
    svg.setSize(QSize(Units, Units));
    svg.setViewBox(QRect(0, 0, Units, Units));
    svg.setTitle(QStringLiteral("Tarnuvelle"));
    {
        QPainter p;
        if (!p.begin(&svg)) {
            std::fprintf(stderr, "mkicons: cannot write %s\n", qUtf8Printable(file));
            return 1;
        }
        PaintProgramIcon(p, Units);
    }
    return 0;
}
