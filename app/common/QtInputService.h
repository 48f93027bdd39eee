#pragma once
// The input box on a small dialog of our own with the Russian button texts,
// and the beep of a refused keystroke or click.
#include "model/base/InputService.h"

#include <functional>

class TQtInputService : public IInputService {
public:
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
};

// The one input service of the program, for forms given none.
IInputService& ProgramInputs();

// The beep of a refused action; tests install a hook that counts. An empty
// hook restores the desktop's beep.
void SetBeepHook(std::function<void()> hook);
void Beep();
