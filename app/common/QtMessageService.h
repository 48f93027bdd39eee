#pragma once
// Message boxes on QMessageBox, with the Russian button texts of the desktop
// the program was made for.
#include "model/base/MessageService.h"

#include <QStringList>

class QWidget;

class TQtMessageService : public IMessageService {
public:
    TMessageAnswer Show(const QString& caption, const QString& text, TMessageIcon icon,
                        TMessageButtons buttons) override;
};

// The one service of the program's boxes, for forms given none.
IMessageService& ProgramMessages();

// The service a window was handed, or the program's boxes when it was handed
// none: a failure is told either way. A window handed none is a road that
// forgot its service; it is logged and kept in a list, so that a walk through
// the program's windows can show that no road forgets.
IMessageService& GivenMessages(IMessageService* given, const char* window);
// The windows handed no service so far, in order, each once.
QStringList WindowsGivenNoMessages();
