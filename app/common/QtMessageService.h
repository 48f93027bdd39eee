#pragma once
// Message boxes on QMessageBox, with the Russian button texts of the desktop
// the program was made for.
#include "model/base/MessageService.h"

class QWidget;

class TQtMessageService : public IMessageService {
public:
    TMessageAnswer Show(const QString& caption, const QString& text, TMessageIcon icon,
                        TMessageButtons buttons) override;
};

// The one service of the program's boxes, for forms given none.
IMessageService& ProgramMessages();
