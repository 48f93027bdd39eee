/*
 * Tests for the analysis results tool window. A TAnalizeFixture supplies a fake document, a fake
 * message service and callbacks that log every save, schema and device request to calls. Each
 * entry of the document's analysis list pairs a text with a device number. The form copies the
 * entries into its list widget when bound with SetDocument, and picks up later changes only
 * through Refresh. The tests cover the owner and stacking of the window, binding, jumping to a
 * device by number, saving the texts, and item heights that change with the width.
 */
#include "app/common/WindowFurniture.h"
#include "app/dialogs/AnalizeUnit.h"
#include "model/base/Cp1251.h"

#include "tests/support/FakeDocumentWindow.h"
#include "tests/support/FakeMessageService.h"
#include "tests/support/ResultFixture.h"
#include "tests/support/WindowStacking.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// calls keeps each callback request as a short string, so tests compare both the exact sequence
// and the arguments.
struct TAnalizeFixture {
    TFakeDocumentWindow doc;
    TFakeMessageService messages;
    QString savePath;
    QStringList calls;

    TAnalizeServices Services()
    {
        TAnalizeServices s;
        s.Messages = &messages;
        // The trailing int& is ignored. The dialog answers with whatever savePath holds at the
        // time of the click.
        s.SaveFileName = [this](QWidget*, const QString&, const QString& filter, const QString& ext,
                                int&) {
            calls << QStringLiteral("save %1 %2").arg(filter, ext);
            return savePath;
        };
        // Logs whether the window passed in is the fixture's own document, which the tests expect
        // as "schema 1".
        s.ShowSchema = [this](IDocumentWindow& d) { calls << QStringLiteral("schema %1").arg(&d == &doc); };
        s.ShowDeviceOnSchema = [this](TDevice* dev) {
            calls << QStringLiteral("device %1").arg(dev->Number());
        };
        return s;
    }
};

} // namespace

TEST(AnalizeForm, EmptyListSavesNothingAndJumpsNowhere)
{
    TAnalizeFixture f;
    QWidget frame;
    frame.show();
    // The owner is set only around construction, so the form takes frame as its owner and later
    // windows are unaffected.
    SetToolWindowOwner(&frame);
    TAnalizeForm form(f.Services());
    SetToolWindowOwner(nullptr);
    EXPECT_EQ(form.windowTitle(), "Анализ результатов");
    form.show();
    EXPECT_TRUE(StaysOverItsOwner(&form, &frame));
    form.hide();
    EXPECT_EQ(form.minimumSize(), QSize(220, 100));
    form.SetDocument(&f.doc);
    form.SaveButton()->click();
    // With no entries, Save shows a message instead of opening the dialog, which is why calls
    // stays empty.
    EXPECT_EQ(f.messages.Texts(), QStringList{"Отсутствует информация для сохранения"});
    form.TableButton()->click();
    form.SchemaButton()->click();
    // With an empty list, the jump buttons do nothing and say nothing, so the save message remains
    // the only one.
    EXPECT_EQ(f.messages.Asked.size(), 1);
    EXPECT_TRUE(f.calls.isEmpty());
}

TEST(AnalizeForm, BindingCopiesTheMessagesOnlyForAnotherDocument)
{
    TAnalizeFixture f;
    // The number of each entry is stored as the item's Qt::UserRole data.
    f.doc.ResultLists.AnalysisList() = {{QStringLiteral("первое"), 5}, {QStringLiteral("второе"), 0}};
    TAnalizeForm form(f.Services());
    form.SetDocument(&f.doc);
    ASSERT_EQ(form.MessageList()->count(), 2);
    EXPECT_EQ(form.MessageList()->item(0)->text(), "первое");
    EXPECT_EQ(form.MessageList()->item(0)->data(Qt::UserRole).toInt(), 5);

    f.doc.ResultLists.AnalysisList().append({QStringLiteral("третье"), 1});
    // Binding the same document again does not recopy the list; only Refresh picks up the appended
    // entry.
    form.SetDocument(&f.doc);
    EXPECT_EQ(form.MessageList()->count(), 2);
    form.Refresh();
    EXPECT_EQ(form.MessageList()->count(), 3);

    TFakeDocumentWindow other;
    form.SetDocument(&other);
    EXPECT_EQ(form.MessageList()->count(), 0);
    form.SetDocument(nullptr);
    EXPECT_EQ(form.Document(), nullptr);
}

TEST(AnalizeForm, JumpsFindTheFirePipeDeviceByNumber)
{
    TAnalizeFixture f;
    // Builds results on the document's mine; the test expects device 12 to exist there and device
    // 99 not to.
    TResultFixture r(&f.doc.Mine());
    f.doc.ResultLists.AnalysisList() = {{QStringLiteral("кран 12"), 12},
                                        {QStringLiteral("нет такого"), 99},
                                        {QStringLiteral("общее"), 0}};
    TAnalizeForm form(f.Services());
    form.SetDocument(&f.doc);
    form.TableButton()->click();
    // Without a selection, a jump asks the user to select an entry first.
    EXPECT_EQ(f.messages.Texts(), QStringList{"Для перехода к элементу выделите его в списке"});

    form.MessageList()->setCurrentRow(0);
    form.TableButton()->click();
    form.SchemaButton()->click();
    // The table button jumps to the device only. The schema button first shows the schema for the
    // document, then the device.
    EXPECT_EQ(f.calls, (QStringList{"device 12", "schema 1", "device 12"}));

    f.calls.clear();
    form.MessageList()->setCurrentRow(1);
    form.SchemaButton()->click();
    EXPECT_EQ(f.messages.Texts().last(), "Устройство 99 не найдено");
    form.MessageList()->setCurrentRow(2);
    // An entry with number 0 jumps nowhere and adds no message, so only the selection hint and the
    // not-found message were asked.
    form.SchemaButton()->click();
    EXPECT_TRUE(f.calls.isEmpty());
    EXPECT_EQ(f.messages.Asked.size(), 2);
}

TEST(AnalizeForm, SaveWritesTheTextsOneALine)
{
    TAnalizeFixture f;
    QTemporaryDir dir;
    f.savePath = dir.filePath("a.txt");
    f.doc.ResultLists.AnalysisList() = {{QStringLiteral("Недостаток давления"), 3},
                                        {QStringLiteral("Всё в порядке"), 0}};
    TAnalizeForm form(f.Services());
    form.SetDocument(&f.doc);
    form.SaveButton()->click();
    // The dialog is opened exactly once, and its filter and extension are logged together.
    EXPECT_EQ(f.calls, QStringList{"save Текстовые файлы (*.txt)|*.txt|Все файлы *.txt"});
    QFile file(f.savePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each text is written on its own line in Windows-1251, with CR LF after every line including
    // the last.
    EXPECT_EQ(file.readAll(), StringToCp1251(QStringLiteral("Недостаток давления\r\nВсё в порядке\r\n")));

    f.savePath = dir.filePath("missing/a.txt");
    form.SaveButton()->click();
    // A failed write is reported once through the message service, and the text names the path.
    ASSERT_EQ(f.messages.Asked.size(), 1);
    EXPECT_TRUE(f.messages.Asked[0].Text.contains(dir.filePath("missing/a.txt")));
}

TEST(AnalizeForm, ItemHeightsFollowTheWidth)
{
    TAnalizeFixture f;
    QString longText;
    // Thirty words are enough to wrap over several lines at either width.
    for (int i = 0; i < 30; ++i)
        longText += QStringLiteral("слово ");
    f.doc.ResultLists.AnalysisList() = {{longText, 0}, {QStringLiteral("коротко"), 0}};
    TAnalizeForm form(f.Services());
    form.SetDocument(&f.doc);
    form.resize(600, 300);
    form.show();
    QListWidget* list = form.MessageList();
    const QFontMetrics fm(list->font());
    const int shortHeight = list->visualItemRect(list->item(1)).height();
    // Even a one-word text gets two font lines plus 5 pixels, which is the item's minimum height.
    EXPECT_EQ(shortHeight, 2 * fm.height() + 5);
    const int wide = list->visualItemRect(list->item(0)).height();
    form.resize(240, 300);
    const int narrow = list->visualItemRect(list->item(0)).height();
    // Narrowing the window rewraps the long text, so its item grows taller.
    EXPECT_GT(narrow, wide);
}
