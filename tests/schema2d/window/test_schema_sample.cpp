// The committed sample mine as a user first meets it on the schema: shown,
// looked at and closed, it is not modified.
#include "tests/schema2d/window/Schema2DFixture.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString SamplePath()
{
    return QStringLiteral(TNV_SOURCE_DIR "/resources/samples/demo.tnv");
}

} // namespace

using SchemaSample = TSchema2DFixture;

TEST_F(SchemaSample, ShowingTheSampleMineModifiesNothing)
{
    ASSERT_TRUE(QFileInfo::exists(SamplePath())) << SamplePath().toStdString();
    // A copy: the committed file is never opened for writing.
    const QString copy = dir.filePath(QStringLiteral("demo.tnv"));
    ASSERT_TRUE(QFile::copy(SamplePath(), copy));
    frame->OpenFiles({copy});
    QApplication::processEvents();
    auto* doc = dynamic_cast<TChildForm*>(frame->GetActiveChild());
    ASSERT_TRUE(doc);
    ASSERT_FALSE(doc->State().Modified());
    F7();
    ASSERT_TRUE(Shema2DForm);
    Form().resize(900, 700);
    QApplication::processEvents();
    EXPECT_FALSE(doc->State().Modified());
    EXPECT_TRUE(messages.Asked.isEmpty());
    CloseForm();
    EXPECT_FALSE(doc->State().Modified());
}
