#pragma once
// The table of typed number texts every window that reads numbers is tried
// with, under a Russian and an English default locale.
#include "model/base/NumberText.h"

#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

struct TTypedNumber {
    QString Text;
    std::optional<double> Value; // none: "Неверно указано число"
};

// Texts that read the same under both locales.
inline const std::vector<TTypedNumber>& TypedNumbers()
{
    static const std::vector<TTypedNumber> cases = {
        {QStringLiteral("12,5"), 12.5},
        {QStringLiteral("12.5"), 12.5},
        {QStringLiteral(" 7 "), 7},
        {QStringLiteral("-3,25"), -3.25},
        {QStringLiteral("+4"), 4},
        {QStringLiteral("1 500,0"), 1500},
        {QString::fromUtf8("1\u00A0500,0"), 1500},
        {QString::fromUtf8("1\u202F500.5"), 1500.5},
        {QStringLiteral("1,500.5"), 1500.5},
        {QStringLiteral("1.500,5"), 1500.5},
        {QStringLiteral("-1,5e3"), -1500},
        {QStringLiteral("2E-2"), 0.02},
        {QStringLiteral(",5"), 0.5},
        {QStringLiteral("5."), 5},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {QStringLiteral("abc"), std::nullopt},
        {QStringLiteral("12,5,3"), std::nullopt},
        {QStringLiteral("1 2"), std::nullopt},
        {QStringLiteral("1 50,0"), std::nullopt},
        {QStringLiteral("1,2.3"), std::nullopt},
        {QStringLiteral("--1"), std::nullopt},
        {QStringLiteral("1-"), std::nullopt},
        {QStringLiteral("1e"), std::nullopt},
        {QStringLiteral("1e400"), std::nullopt},
        {QStringLiteral("0x10"), std::nullopt},
        {QString::fromUtf8("12,5 м"), std::nullopt},
    };
    return cases;
}

inline std::vector<QLocale> TypedNumberLocales()
{
    return {QLocale(QLocale::Russian, QLocale::Russia), QLocale(QLocale::English, QLocale::UnitedStates)};
}

// Sets the default locale for a scope.
class TDefaultLocale {
public:
    explicit TDefaultLocale(const QLocale& locale) : m_saved(QLocale()) { QLocale::setDefault(locale); }
    ~TDefaultLocale() { QLocale::setDefault(m_saved); }
    TDefaultLocale(const TDefaultLocale&) = delete;
    TDefaultLocale& operator=(const TDefaultLocale&) = delete;

private:
    QLocale m_saved;
};
