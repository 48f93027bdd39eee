#pragma once
// What a command's rule decides about its action from a snapshot of the
// window: window-free, so that the rules of a window live beside its model
// and are tested there. What a rule leaves unset stays as it is.
#include <QKeySequence>
#include <QString>

#include <optional>

struct TActionState {
    bool Enabled = false;
    std::optional<bool> Checked; // applied to a checkable action only
    std::optional<bool> Visible;
    std::optional<QString> Text;
    // The tool tip and the status text.
    std::optional<QString> Hint;
    std::optional<QKeySequence> Keys;
    // A picture of the window's numbered pictures, -1 to leave the icon.
    int Image = -1;
};
