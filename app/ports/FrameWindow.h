#pragma once
// The frame window as the libraries above the shell see it: its own window,
// its commands and progress bar, and the document windows it holds. The
// frame (app/frame) implements it.
#include "app/ports/FrameActions.h"

#include <QList>
#include <QString>

class IDocumentWindow;
class IMessageService;
class IProgress;
class QAction;
class QWidget;

class IFrameWindow {
public:
    virtual ~IFrameWindow() = default;

    // The frame's own window (its icon, raising it, parenting).
    virtual QWidget* FrameWidget() = 0;
    // One of the frame's actions; null before the frame made them.
    virtual QAction* FrameAction(TFrameAction id) const = 0;
    // The frame's progress bar and status text.
    virtual IProgress& FrameProgress() = 0;
    // The message boxes the frame was given (the program's own when none).
    virtual IMessageService* MessageService() const = 0;

    // The document windows, the active one first; null or empty without.
    virtual IDocumentWindow* ActiveDocument() const = 0;
    virtual QList<IDocumentWindow*> Documents() const = 0;
    // A new, empty document window, made the active one; null when none
    // could be made.
    virtual IDocumentWindow* NewDocument() = 0;
    // The actions' enabling again, soon (after a document changed).
    virtual void ScheduleActionUpdate() = 0;
    // A document is busy: the frame takes no input meanwhile.
    virtual bool AnyDocumentBusy() const = 0;
};
