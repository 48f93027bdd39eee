#include "app/common/Application.h"

#include "app/common/QtMessageService.h"
#include "app/common/WindowFurniture.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {
TExceptionReporter& Reporter()
{
    static TExceptionReporter reporter;
    return reporter;
}
} // namespace

void SetExceptionReporter(TExceptionReporter reporter)
{
    Reporter() = std::move(reporter);
}

void ReportException(const QString& text)
{
    if (Reporter()) {
        Reporter()(text);
        return;
    }
    ProgramMessages().Error(ProgramCaption(), text);
}

QString CurrentExceptionText()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Неизвестная ошибка");
    }
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    InstallWindowFurniture(*this);
}

namespace {

// The key events on their way, with their receivers.
std::vector<std::pair<QObject*, QEvent*>>& KeyDeliveries()
{
    static std::vector<std::pair<QObject*, QEvent*>> deliveries;
    return deliveries;
}

bool IsKeyEvent(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

} // namespace

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    if (!IsKeyEvent(event->type()))
        return GuardedCall([&] { return QApplication::notify(receiver, event); });
    // A key handed on by a widget to another that hands it back (a key the
    // one leaves goes up to its parent, which gives it to the child again)
    // would nest without end: its second arrival at the same receiver ends
    // its way there, not taken.
    auto& deliveries = KeyDeliveries();
    const std::pair<QObject*, QEvent*> delivery{receiver, event};
    if (std::find(deliveries.begin(), deliveries.end(), delivery) != deliveries.end()) {
        event->ignore();
        return false;
    }
    deliveries.push_back(delivery);
    const bool result = GuardedCall([&] { return QApplication::notify(receiver, event); });
    deliveries.pop_back();
    return result;
}
