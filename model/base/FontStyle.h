#pragma once
// Font style bits as every stored format of the program keeps them.
#include <cstdint>

using TFontStyles = std::uint8_t;

namespace FontStyle {
constexpr TFontStyles Bold = 1;
constexpr TFontStyles Italic = 2;
constexpr TFontStyles Underline = 4;
constexpr TFontStyles StrikeOut = 8;
constexpr TFontStyles All = 15;
}

// The largest font size in points a size field takes: far beyond any text
// of a schema, short of sizes that would stall the measuring of texts.
constexpr int MaxFontPoints = 1000;
