#pragma once
// Message boxes and yes/no questions go through this interface, so the model
// and the windows can be driven by scripted answers in tests.
#include <QString>

enum class TMessageIcon { Information, Warning, Error, Question };
enum class TMessageButtons { Ok, YesNo, YesNoCancel };
enum class TMessageAnswer { Ok, Yes, No, Cancel };

class IMessageService {
public:
    virtual ~IMessageService() = default;
    // `text` is shown exactly as given ("\r\n" breaks lines). The answer is
    // one of the offered buttons; closing the box counts as its escape
    // button (OK, No or Cancel).
    virtual TMessageAnswer Show(const QString& caption, const QString& text, TMessageIcon icon,
                                TMessageButtons buttons) = 0;

    void Information(const QString& caption, const QString& text)
    {
        Show(caption, text, TMessageIcon::Information, TMessageButtons::Ok);
    }
    void Warning(const QString& caption, const QString& text)
    {
        Show(caption, text, TMessageIcon::Warning, TMessageButtons::Ok);
    }
    void Error(const QString& caption, const QString& text)
    {
        Show(caption, text, TMessageIcon::Error, TMessageButtons::Ok);
    }
    bool AskYesNo(const QString& caption, const QString& text)
    {
        return Show(caption, text, TMessageIcon::Question, TMessageButtons::YesNo)
            == TMessageAnswer::Yes;
    }
};

// The caption of the program's own boxes.
inline QString ProgramCaption()
{
    return QStringLiteral("Тарнувель");
}
