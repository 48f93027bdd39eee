/*
 * Tests the ControlUtils helpers. They cover the width SetComboDropWidth gives a combo box's
 * drop-down list, the swatch PaintColorButtonGlyph paints as a tool button's icon, and how
 * EnableGroupControls enables and clears a group box's controls while leaving the exceptions off.
 * They also check IsAltDown with no key pressed. Each test builds its own widgets on the stack.
 */
#include "app/common/ControlUtils.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

TEST(ControlUtils, WidestItemPlusFrameExtraAndScrollBarWhenNeeded)
{
    QComboBox combo;
    combo.addItems({QStringLiteral("1"), QStringLiteral("Выработка 12345 длинное примечание"),
                    QStringLiteral("22")});
    // The expected width starts from the longest item, measured in the combo box's own font, plus
    // the style's frame width.
    const int widest = QFontMetrics(combo.font())
                           .horizontalAdvance(QStringLiteral("Выработка 12345 длинное примечание"));
    const int frame = combo.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &combo);
    const int bar = combo.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &combo);

    // Three items fit within the default ten visible rows, so there is no scroll bar. The expected
    // width is widest + frame + the extra 32 + 5, and the same value becomes the view's minimum
    // width.
    EXPECT_EQ(SetComboDropWidth(&combo, 32), widest + frame + 32 + 5);
    EXPECT_EQ(combo.view()->minimumWidth(), widest + frame + 32 + 5);

    // Showing two of three items makes the list scroll, so the scroll bar's width is added.
    combo.setMaxVisibleItems(2);
    EXPECT_EQ(SetComboDropWidth(&combo, 0), widest + frame + 5 + bar);
    // A null combo box gives 0.
    EXPECT_EQ(SetComboDropWidth(nullptr, 0), 0);
}

TEST(ControlUtils, ColourButtonGlyphIsASwatchOnButtonFace)
{
    QToolButton button;
    button.resize(24, 20);
    PaintColorButtonGlyph(&button, 4, 0x0000FF);
    const QImage img = button.icon().pixmap(QSize(24, 20)).toImage();
    ASSERT_EQ(img.size(), QSize(24, 20));
    // Opposite corners both show the button face. (3, 3) is the swatch's black border and (10, 10)
    // its inside, which the test expects 0x0000FF to paint as red.
    EXPECT_EQ(img.pixelColor(0, 0), img.pixelColor(23, 19));
    EXPECT_EQ(img.pixelColor(3, 3), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::red));
    // (20, 10) lies past the swatch, so it shows the face colour.
    EXPECT_EQ(img.pixelColor(20, 10), img.pixelColor(0, 0));
}

TEST(ControlUtils, GroupControlsFollowTheBoxButTheExceptions)
{
    QGroupBox box;
    auto* name = new QLineEdit(QStringLiteral("Лава 3"), &box);
    auto* number = new QLineEdit(QStringLiteral("17"), &box);
    auto* toggle = new QCheckBox(&box);
    auto* keep = new QLineEdit(QStringLiteral("k5"), &box);
    auto* inner = new QGroupBox(&box);
    auto* deep = new QLineEdit(QStringLiteral("глубоко"), inner);
    // The exceptions are off on their own: enabling the group leaves them so.
    toggle->setEnabled(false);
    keep->setEnabled(false);
    struct Case {
        bool Enabled;
        bool Clear;
        QStringList Texts; // name, number, keep, deep
    };
    const Case cases[] = {
        {true, true, {"Лава 3", "17", "k5", "глубоко"}}, // enabling clears nothing
        {false, false, {"Лава 3", "17", "k5", "глубоко"}},
        {false, true, {"", "", "k5", "глубоко"}}, // the exception and what is nested keep theirs
    };
    for (const Case& k : cases) {
        // In every case, the group box, its ordinary children and the nested box and edit follow
        // Enabled, while toggle and keep stay disabled.
        EnableGroupControls(&box, k.Enabled, toggle, k.Clear, keep);
        EXPECT_EQ(box.isEnabled(), k.Enabled);
        for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(number),
                           static_cast<QWidget*>(inner), static_cast<QWidget*>(deep)})
            EXPECT_EQ(w->isEnabled(), k.Enabled) << w->metaObject()->className();
        EXPECT_FALSE(toggle->isEnabled());
        EXPECT_FALSE(keep->isEnabled());
        EXPECT_EQ((QStringList{name->text(), number->text(), keep->text(), deep->text()}), k.Texts);
    }
    // A null box with the keep argument left out must simply return.
    EnableGroupControls(nullptr, true, nullptr, false);
}

TEST(ControlUtils, AltIsNotDownWithoutAKeyPressed)
{
    // With no key pressed, IsAltDown reports false.
    EXPECT_FALSE(IsAltDown());
}
