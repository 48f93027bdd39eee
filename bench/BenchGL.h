#pragma once
// The start of the benchmarks that draw through OpenGL.
#include "model/base/VectorState.h"
#include "schema3d/OpenGLCtrl.h"

#include <QApplication>

#include <cstdio>
#include <memory>

// The application on xcb; none, with the reason printed, without an X
// display or OpenGL on it (ctest's tiny run then only checks the build).
inline std::unique_ptr<QApplication> StartGLBench(const char* name, int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("%s: no X display, nothing measured\n", name);
        return nullptr;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    auto app = std::make_unique<QApplication>(argc, argv);
    ClearUpperVectorState();
    try {
        TOpenGLCtrl::CheckPlatform();
    } catch (const EOpenGLError& e) {
        std::printf("%s: %s\n", name, qPrintable(e.Message()));
        return nullptr;
    }
    return app;
}
