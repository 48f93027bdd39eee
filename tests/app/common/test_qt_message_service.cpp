/*
 * Checks the message service against real message boxes. Each test queues a zero-delay timer
 * before calling Show, so the timer fires inside the box's modal loop, where it inspects the
 * active modal widget and closes the box with a button click, letting Show return. One test maps
 * each button set and pressed button to the answer Show gives. The other checks that a long first
 * line widens the box instead of wrapping.
 */
#include "app/common/QtMessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers the next box by pressing the button with the given text.
void PressLater(const QString& buttonText)
{
    // The zero delay runs the lambda once the event loop turns, which happens inside the modal
    // loop that Show starts, so by then the box is the active modal widget.
    QTimer::singleShot(0, [buttonText] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Тарнувель");
        // Show is expected to pass the title through unchanged and to turn the "\r\n" it was given
        // into "\n".
        EXPECT_EQ(box->text(), "a\nb");
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == buttonText)
                b->click();
        }
    });
}

TEST(QtMessageService, ButtonsMapToAnswers)
{
    TQtMessageService service;
    const struct {
        TMessageButtons buttons;
        const char* press;
        TMessageAnswer answer;
    } cases[] = {
        {TMessageButtons::Ok, "OK", TMessageAnswer::Ok},
        {TMessageButtons::YesNo, "&Да", TMessageAnswer::Yes},
        {TMessageButtons::YesNo, "&Нет", TMessageAnswer::No},
        {TMessageButtons::YesNoCancel, "Отмена", TMessageAnswer::Cancel},
        {TMessageButtons::YesNoCancel, "&Нет", TMessageAnswer::No},
    };
    for (const auto& c : cases) {
        PressLater(QString::fromUtf8(c.press));
        EXPECT_EQ(service.Show("Тарнувель", "a\r\nb", TMessageIcon::Question, c.buttons), c.answer) << c.press;
    }
}

} // namespace

// A line far wider than the toolkit's 500 pixels stays one line: the box
// grows to it instead of breaking the sentence.
TEST(QtMessageService, BoxSizesToItsLongestLine)
{
    const QString first =
        QStringLiteral("Не удается прочитать установки программы: файл установок поврежден или пуст");
    const QString second = QStringLiteral("Все параметры будут выставлены в значения по умолчанию");
    QSize labelSize, boxSize;
    int lineWidth = 0, lineHeight = 0;
    bool wraps = true;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        const QFontMetrics fm(label->font());
        lineWidth = fm.horizontalAdvance(first);
        lineHeight = fm.lineSpacing();
        wraps = label->wordWrap();
        labelSize = label->size();
        boxSize = box->size();
        // For people to look at, when TNV_SCREENSHOT_DIR names a folder.
        if (const QString folder = qEnvironmentVariable("TNV_SCREENSHOT_DIR"); !folder.isEmpty())
            box->grab().save(folder + QStringLiteral("/message_box.png"));
        box->buttons().front()->click();
    });
    TQtMessageService().Show("Тарнувель", first + "\r\n" + second, TMessageIcon::Error, TMessageButtons::Ok);
    // With a line of 500 pixels or less, an unwrapped label would prove nothing about the box
    // growing, so the test stops here.
    ASSERT_GT(lineWidth, 500);
    EXPECT_FALSE(wraps);
    EXPECT_GE(labelSize.width(), lineWidth);
    // Under three line spacings means the label holds no more than the two lines split at "\r\n".
    EXPECT_LT(labelSize.height(), 3 * lineHeight); // two lines, not more
    EXPECT_GT(boxSize.width(), lineWidth);
}
