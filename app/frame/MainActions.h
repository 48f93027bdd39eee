#pragma once
// The frame window's actions as data: name, caption, keys, hint, help
// context, whether the action shows a check mark, and its tag.
#include <QString>

#include <vector>

struct TActionSpec {
    QString Name;
    QString Caption;
    QString Keys;  // portable key text ("Ctrl+O"), empty for none
    QString Hint;  // "short|long", or one text serving as both
    int HelpContext = 0;
    bool Checkable = false;
    int Tag = 0;
};

// All actions of the frame, in the order of their table.
const std::vector<TActionSpec>& FrameActionSpecs();

// The parts of a hint: before "|" (tool tips) and after it (status bar);
// a hint without "|" is both.
QString ShortHint(const QString& hint);
QString LongHint(const QString& hint);
