#include "app/common/ScreenFeedback.h"

#include <QCoreApplication>
#include <QGuiApplication>

void ShowScreenNow()
{
    // The window system's exposures of a dialog that just closed are
    // still on their way: fetched first, then painted.
    QGuiApplication::sync();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
