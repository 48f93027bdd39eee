#pragma once
// The program's application object. No exception may leave a Qt slot or
// event handler: notify() catches it and shows the standard error box with
// the program's caption and the exception's text, and the program goes on.
#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

// Shows one caught exception's text. The default is a critical message box
// captioned "Тарнувель"; tests put their own.
using TExceptionReporter = std::function<void(const QString& text)>;
void SetExceptionReporter(TExceptionReporter reporter);
void ReportException(const QString& text);
// The text the box shows for the exception being handled (call in a catch).
QString CurrentExceptionText();

// Runs `call`; a thrown exception is reported and gives false.
template <class F>
bool GuardedCall(F&& call)
{
    try {
        return call();
    } catch (...) {
        ReportException(CurrentExceptionText());
        return false;
    }
}

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
