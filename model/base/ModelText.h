#pragma once
// Formatting of the model's texts (hints): %d, %s, %f (two decimals) and
// %.Nf, with an optional minimum width, and %%. Numbers use the locale's
// decimal separator and no digit grouping.
#include <QString>

#include <cstdint>
#include <initializer_list>

struct TTextArg {
    enum TKind { Int, Float, Text };
    TTextArg(int v) : kind(Int), i(v) {}
    TTextArg(std::int64_t v) : kind(Int), i(v) {}
    TTextArg(double v) : kind(Float), d(v) {}
    TTextArg(const QString& v) : kind(Text), s(v) {}
    TTextArg(const char* v) : kind(Text), s(QString::fromUtf8(v)) {}

    TKind kind;
    std::int64_t i = 0;
    double d = 0;
    QString s;
};

QString FormatModelText(const QString& Format, std::initializer_list<TTextArg> Args);
// Fixed-point with the locale's decimal separator.
QString FormatFixed(double Value, int Decimals);
