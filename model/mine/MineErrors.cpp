/*
 * Builds the mine model's error objects, each keeping its user-facing text as a QString beside the
 * std::runtime_error copy made by toStdString.
 */
#include "model/mine/MineErrors.h"

EMineError::EMineError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

QString OwnerErrorText()
{
    return QStringLiteral("Параметр Owner не может быть nil");
}

QString CoordinateErrorText()
{
    return QStringLiteral("Установка координат для элементов этого типа недопустима");
}

EOwnerError::EOwnerError() : EMineError(OwnerErrorText()) {}

EAbstractError::EAbstractError() : EMineError(QStringLiteral("Abstract Error")) {}

// The index goes into the text: index 5 gives "List index out of bounds (5)".
EListError::EListError(int index)
    : EMineError(QStringLiteral("List index out of bounds (%1)").arg(index))
{
}
