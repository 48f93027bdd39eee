/*
 * Splits "short|long" hints and carries a rule's TActionState onto a QAction, changing only what
 * the state sets.
 */
#include "app/common/ActionRows.h"

QString ShortHint(const QString& hint)
{
    // The hint is split at the first bar: "Open|Opens a file" gives "Open" and "Opens a file".
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.left(bar);
}

QString LongHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void ApplyActionState(QAction& action, const TActionState& state, bool locked, bool busy,
                      QIcon (*image)(int number))
{
    // When busy and locked, the action is only disabled and its other settings stay as they were.
    if (locked && busy) {
        action.setEnabled(false);
        return;
    }
    if (state.Visible)
        action.setVisible(*state.Visible);
    action.setEnabled(state.Enabled);
    // A check mark is set only on checkable actions.
    if (state.Checked && action.isCheckable())
        action.setChecked(*state.Checked);
    if (state.Text)
        action.setText(*state.Text);
    if (state.Hint) {
        action.setToolTip(*state.Hint);
        action.setStatusTip(*state.Hint);
    }
    if (state.Keys)
        action.setShortcut(*state.Keys);
    // A picture is made only when it changes.
    if (image && state.Image >= 0 && action.property("Image") != state.Image) {
        action.setProperty("Image", state.Image);
        action.setIcon(image(state.Image));
    }
}

QString RowToolTip(const QString& caption, const QString& hint, const QString& keys)
{
    const QString tip = ShortHint(hint).isEmpty() ? caption : ShortHint(hint);
    // Example: tip "Open" with keys "Ctrl+O" gives "Open (Ctrl+O)".
    return keys.isEmpty() ? tip : QStringLiteral("%1 (%2)").arg(tip, keys);
}
