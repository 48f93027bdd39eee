#pragma once
// The main of a test program that runs the whole program on the X display:
// skipped (77) without one, and a private runtime folder when none is set.
#include "app/common/Application.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline int RunTestsOnTheXDisplay(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return 77;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    TApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
