#include "app/common/Application.h"

#include "app/common/QtMessageService.h"

#include <stdexcept>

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

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    return GuardedCall([&] { return QApplication::notify(receiver, event); });
}
