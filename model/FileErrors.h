#pragma once
// File errors whose text the application's error box shows as it is.
#include <QString>

#include <stdexcept>

class EFOpenError : public std::runtime_error {
public:
    EFOpenError(const QString& fileName, const QString& reason)
        : std::runtime_error(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason).toStdString())
    {
    }
};

class EFCreateError : public std::runtime_error {
public:
    EFCreateError(const QString& fileName, const QString& reason)
        : std::runtime_error(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason).toStdString())
    {
    }
};
