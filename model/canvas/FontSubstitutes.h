#pragma once
// The Windows font names the program and its files use, mapped to installed
// fonts of the same metrics. Stored column widths, dialog layouts and printed
// pages were measured with the Windows fonts; without the mapping they fall
// back to a much wider face and texts are cut.
#include <QString>

#include <span>

struct TFontSubstitute {
    const char* Name; // as the program and its files name it
    const char* Substitute; // the installed face of the same metrics
};

// The one table, in the order it is tried.
std::span<const TFontSubstitute> FontSubstitutes();

// The installed face for a font name: the table's substitute, or the name
// itself when the table has none (names compared without regard to case).
QString SubstituteFontName(const QString& Name);

// Hands the table to Qt's font matching, so that widgets, images and the
// printer resolve the names alike. Once per process; later calls do nothing.
void InstallFontSubstitutes();
