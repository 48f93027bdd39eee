#pragma once
// One-line text questions go through this interface, beside the message
// boxes, so dialogs can be driven by scripted answers in tests.
#include <QString>

class IInputService {
public:
    virtual ~IInputService() = default;
    // Asks for a line of text, starting from `value`; true on OK with `value`
    // the text entered, false on Cancel with `value` as it was.
    virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value) = 0;

    // The text entered; Cancel gives the default text back.
    QString InputBox(const QString& caption, const QString& prompt, const QString& defaultText)
    {
        QString value = defaultText;
        return InputQuery(caption, prompt, value) ? value : defaultText;
    }
};
