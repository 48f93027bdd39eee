#include "app/common/QtMessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers the next box by pressing the button with the given text.
void PressLater(const QString& buttonText)
{
    QTimer::singleShot(0, [buttonText] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Тарнувель");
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
