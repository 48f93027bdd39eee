#pragma once
// Errors of the mine model. Each carries the text the user sees.
#include <QString>

#include <stdexcept>

class EMineError : public std::runtime_error {
public:
    explicit EMineError(const QString& message);
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// A model object, list or pipe part made without the object that owns it.
class EOwnerError : public EMineError {
public:
    EOwnerError();
};

// Calling an operation a class does not have (a coordinate of a pipe part).
class EAbstractError : public EMineError {
public:
    EAbstractError();
};

// An index outside a list, or an item of the wrong class taken from it.
class EListError : public EMineError {
public:
    explicit EListError(int index);
    explicit EListError(const QString& message) : EMineError(message) {}
};

// The texts, for tests and for callers that build their own messages.
QString OwnerErrorText();
QString CoordinateErrorText();
