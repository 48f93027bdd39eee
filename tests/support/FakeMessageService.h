/*
 * Answers message boxes from a script. Each Show records the caption, text, icon and buttons in
 * Asked, calls OnShow with that record, then pops the next queued answer. With the queue empty it
 * returns the box's escape answer: Ok for Ok, No for YesNo, Cancel for YesNoCancel. Queued answers
 * are not checked against the buttons shown.
 */
#pragma once
// Scripted message boxes: every question is recorded, answers come from a
// queue (the escape answer of the box when the queue is empty).
#include "model/base/MessageService.h"

#include <QList>
#include <QString>

#include <deque>
#include <functional>

struct TAskedMessage {
    QString Caption;
    QString Text;
    TMessageIcon Icon;
    TMessageButtons Buttons;
};

class TFakeMessageService : public IMessageService {
public:
    TMessageAnswer Show(const QString& caption, const QString& text, TMessageIcon icon,
                        TMessageButtons buttons) override
    {
        Asked.append({caption, text, icon, buttons});
        // OnShow runs before the queue is read, so it can push onto Answers to decide this very
        // box.
        if (OnShow)
            OnShow(Asked.back());
        if (!Answers.empty()) {
            const TMessageAnswer a = Answers.front();
            Answers.pop_front();
            return a;
        }
        switch (buttons) {
        case TMessageButtons::Ok: return TMessageAnswer::Ok;
        case TMessageButtons::YesNo: return TMessageAnswer::No;
        case TMessageButtons::YesNoCancel: return TMessageAnswer::Cancel;
        }
        // Reached only for a button value outside the three handled cases.
        return TMessageAnswer::Ok;
    }

    // The texts in the order they were shown, for checks that ignore captions and icons.
    QStringList Texts() const
    {
        QStringList t;
        for (const auto& m : Asked)
            t << m.Text;
        return t;
    }

    QList<TAskedMessage> Asked;
    std::deque<TMessageAnswer> Answers;
    std::function<void(const TAskedMessage&)> OnShow;
};
