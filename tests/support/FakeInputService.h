#pragma once
// Scripted input boxes: every question is recorded with the text it started
// from; answers come from a queue (Cancel when the queue is empty).
#include "model/base/InputService.h"

#include <QList>
#include <QString>

#include <deque>
#include <optional>

struct TAskedInput {
    QString Caption;
    QString Prompt;
    QString Start;
};

class TFakeInputService : public IInputService {
public:
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override
    {
        Asked.append({caption, prompt, value});
        if (Answers.empty())
            return false;
        const std::optional<QString> a = Answers.front();
        Answers.pop_front();
        if (!a)
            return false;
        value = *a;
        return true;
    }

    QList<TAskedInput> Asked;
    // A text for OK, nullopt for Cancel.
    std::deque<std::optional<QString>> Answers;
};
