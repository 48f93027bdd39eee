#pragma once
#include <QString>

#include <span>

// Where each help context of the program is told: a page of the help folder,
// in which the place carries the anchor "context-N". A page of its own per
// window, so that a desktop that drops the anchor of a file address still
// opens the right window's page.
struct THelpPlace {
    int Context;
    const char* Page; // file name inside Help/
};

// Every help context the windows carry, ascending.
std::span<const THelpPlace> HelpPlaces();

// The page of a context; the contents page for 0 and for a context without
// a place of its own.
QString HelpPageOf(int context);

// The contents page.
inline constexpr const char* HelpContentsPage = "index.html";

// Contexts of the windows that had none of their own: each opens its page.
namespace HelpContexts {
inline constexpr int ReducerDatabase = 301;
inline constexpr int MergeMines = 302;
inline constexpr int RenumberDevices = 303;
inline constexpr int TextBlock = 304;
inline constexpr int Statistics = 305;
inline constexpr int About = 306;
inline constexpr int TitleBlockPlace = 307;
inline constexpr int PassportText = 308;
} // namespace HelpContexts
