/*
 * Tests the two command entry points that convert model files to sibling files and back. The first
 * test takes a version-16 model file through ExportMdfCommand and ImportMdfCommand to a new model
 * file. The second runs a table of failing inputs. Both commands return 0 on success and 1 on
 * failure, and they report through the IMessageService they are given. The fake service records
 * every message, so the tests can check that success shows nothing and each failure shows exactly
 * one error.
 */
#include "model/document/DocumentState.h"
#include "model/files/ExchangeCommands.h"
#include "model/files/ImpExpKromvital.h"
#include "model/files/ModelFile.h"
#include "model/mine/Branch.h"
#include "model/mine/Layers.h"
#include "model/mine/Mine.h"
#include "model/mine/Uzel.h"

#include "tests/support/FakeMessageService.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Returns an empty array when the file cannot be opened, so a missing output compares unequal to
// any nonempty expected bytes instead of failing inside the helper.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A model file out to a sibling file and back into a model file of the
// current format.
TEST(ExchangeCommands, ModelFileToSiblingFileAndBack)
{
    QTemporaryDir dir;
    const QString tnv = dir.filePath(QStringLiteral("in.tnv"));
    const QString mdf = dir.filePath(QStringLiteral("out.mdf"));
    const QString back = dir.filePath(QStringLiteral("back.tnv"));
    TFakeMessageService messages;
    {
        TDocumentState doc;
        TMine& mine = doc.Mine();
        mine.SetName(QStringLiteral("Западная"));
        (new TLayer(&mine))->SetName(QStringLiteral("h10"));
        for (int i = 1; i <= 3; ++i) {
            auto* u = new TUzel(&mine, i * 10);
            u->SetX(i * 1.5);
            u->SetY(-i);
            u->SetZ(i * 100);
        }
        auto* b = new TBranch(&mine, 1, 10, 20);
        b->SetLayerIndex(0);
        new TBranch(&mine, 2, 20, 30);
        // Saved as version 16, while the import below writes the current format, which the test
        // expects to read back as 17.
        doc.SetFormatVersion(16);
        ASSERT_TRUE(SaveToFile(doc, tnv, messages));
    }

    EXPECT_EQ(ExportMdfCommand(tnv, mdf, messages), 0);
    TDocumentState loaded;
    ASSERT_EQ(LoadFromFile(loaded, tnv, messages, TSchemaScale{}), TLoadResult::Loaded);
    // Compared with the bytes of the mine as reloaded, not as built, so any change made by saving
    // and loading the model file is on both sides.
    EXPECT_EQ(ReadAll(mdf), SiblingFileBytes(loaded.Mine()));

    EXPECT_EQ(ImportMdfCommand(mdf, back, messages), 0);
    TDocumentState imported;
    ASSERT_EQ(LoadFromFile(imported, back, messages, TSchemaScale{}), TLoadResult::Loaded);
    EXPECT_EQ(imported.FormatVersion(), 17);
    const TMine& m = imported.Mine();
    EXPECT_EQ(m.Name(), QStringLiteral("Западная"));
    ASSERT_EQ(m.Uzels().Count(), 3);
    // Node 30 was made with X = 3 * 1.5 = 4.5, which a float holds exactly, so equality survives
    // the single-precision coordinates of the sibling file.
    EXPECT_EQ(m.Uzels()[2]->GetX(), 4.5);
    ASSERT_EQ(m.Branches().Count(), 2);
    EXPECT_EQ(m.Branches()[0]->LayerIndex(), 0);
    // Working 2 ran from node 20 to node 30, and node 30 is the third node made, so its end number
    // was resolved back to that node object.
    EXPECT_EQ(m.Branches()[1]->EndNode(), m.Uzels()[2]);
    EXPECT_EQ(imported.SchemaBranches().Count(), 2);
    // One service was shared by export, both loads and import, and it recorded nothing, so no step
    // showed a message on success.
    EXPECT_TRUE(messages.Asked.isEmpty());
}

TEST(ExchangeCommands, FailuresAreReportedOnce)
{
    QTemporaryDir dir;
    const QString mdf = dir.filePath(QStringLiteral("good.mdf"));
    // A readable sibling file of an empty mine, input for the case whose output folder does not
    // exist.
    ExportSiblingFile(TMine(QStringLiteral("m")), mdf);
    QFile bad(dir.filePath(QStringLiteral("bad.mdf")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // A header-sized prefix followed by four stray bytes; the case table expects the structure
    // error text for this file.
    bad.write("Kromvitax\x01\x09\x13\0\0\0", 15);
    bad.write("1234", 4);
    bad.close();

    struct TCase {
        const char* Name;
        // Both commands share this signature (input path, output path, message service), so one
        // table can drive either.
        int (*Command)(const QString&, const QString&, IMessageService&);
        QString In, Out, Text;
    };
    const TCase cases[] = {
        {"missing model file", ExportMdfCommand, dir.filePath(QStringLiteral("none.tnv")),
         dir.filePath(QStringLiteral("x.mdf")), {}},
        {"missing sibling file", ImportMdfCommand, dir.filePath(QStringLiteral("none.mdf")),
         dir.filePath(QStringLiteral("x.tnv")), {}},
        {"damaged sibling file", ImportMdfCommand, bad.fileName(), dir.filePath(QStringLiteral("x.tnv")),
         SiblingStructureErrorText()},
        {"unwritable model file", ImportMdfCommand, mdf, dir.filePath(QStringLiteral("no/x.tnv")), {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh service per case, so the count of one message belongs to that command alone.
        TFakeMessageService messages;
        EXPECT_EQ(c.Command(c.In, c.Out, messages), 1);
        ASSERT_EQ(messages.Asked.size(), 1);
        EXPECT_EQ(messages.Asked[0].Icon, TMessageIcon::Error);
        // Cases with an empty expected text check only that one error was shown, not its wording.
        if (!c.Text.isEmpty()) {
            EXPECT_EQ(messages.Asked[0].Text, c.Text);
        }
    }
}
