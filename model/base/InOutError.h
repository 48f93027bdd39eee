#pragma once
// An input-output error with a code, for the readers and writers of foreign
// files whose failures the user sees as a numbered error.
#include <QString>

#include <stdexcept>

class EInOutError : public std::runtime_error {
public:
    EInOutError(int ErrorCode, const QString& Message)
        : std::runtime_error(Message.toStdString()), m_code(ErrorCode), m_message(Message)
    {
    }

    int ErrorCode() const { return m_code; }
    const QString& Message() const { return m_message; }

private:
    int m_code;
    QString m_message;
};
