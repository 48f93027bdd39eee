#pragma once
// A shown GL control of a fixed size, and reading its pixels back.
#include "schema3d/OpenGLCtrl.h"

#include <QImage>
#include <QTest>

#include <memory>

struct TGLHost {
    std::unique_ptr<TOpenGLCtrl> ctrl;
    bool Open(int w = 400, int h = 300)
    {
        try {
            TOpenGLCtrl::CheckPlatform();
        } catch (const EOpenGLError&) {
            return false;
        }
        ctrl = std::make_unique<TOpenGLCtrl>();
        ctrl->resize(w, h);
        ctrl->show();
        if (!QTest::qWaitForWindowExposed(ctrl.get()))
            return false;
        ctrl->InitGL(true);
        QImage probe = ctrl->grabFramebuffer();
        return !probe.isNull() && ctrl->ContextValid();
    }
    QImage Grab() { return ctrl->grabFramebuffer().convertToFormat(QImage::Format_RGB32); }
};

// The colour at a pixel, looking a pixel around it for antialiased lines.
inline bool HasColourNear(const QImage& image, int x, int y, QRgb colour, int tolerance = 12)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if (!image.valid(x + dx, y + dy))
                continue;
            const QRgb c = image.pixel(x + dx, y + dy);
            if (std::abs(qRed(c) - qRed(colour)) <= tolerance &&
                std::abs(qGreen(c) - qGreen(colour)) <= tolerance &&
                std::abs(qBlue(c) - qBlue(colour)) <= tolerance)
                return true;
        }
    return false;
}
