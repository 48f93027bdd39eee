// The yardstick of the program's end: a bare Qt window of the frame's first
// size and title, shown until the window manager closes it.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Тарнувель"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
