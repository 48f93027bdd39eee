#include <gtest/gtest.h>

#ifdef TNV_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <QFile>
#include <QTemporaryDir>

#include "model/base/HeapPrefault.h"
#include "model/canvas/FontSubstitutes.h"

#include <cstdlib>
#include <memory>

// Every test binary gets a GUI application on the offscreen platform and its
// own config/runtime/documents folders, so no test reads or writes the user's
// settings or folders;
// fonts are mapped as the program maps them, and the heap runs under the
// program's allocator policy.
int main(int argc, char** argv)
{
    SetProgramAllocatorPolicy();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config, runtime, documents;
    if (!qEnvironmentVariableIsSet("TNV_KEEP_XDG")) {
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        // The user's documents, where the program makes its folders.
        QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_DOCUMENTS_DIR=\"" + documents.path().toLocal8Bit() + "\"\n");
    }
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    InstallFontSubstitutes();
    return RUN_ALL_TESTS();
}
