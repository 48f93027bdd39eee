// The GL tests need an X display; without one they are skipped (77).
#include "schema3d/OpenGLCtrl.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Without DISPLAY the process exits before QApplication is created, since the forced xcb
    // platform would have no display to connect to.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return 77;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QTemporaryDir config, runtime;
    // Temporary config and runtime directories are used only when none is set. They last until
    // main returns, which covers every test.
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"))
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // The runtime directory is limited to its owner, as the XDG runtime directory has to be.
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    QApplication app(argc, argv);
    LoadScene3DCursors();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
