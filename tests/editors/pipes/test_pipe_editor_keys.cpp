// Keys while the pipe editor is active: whatever they reach, each reaches
// one command only.
#include "tests/editors/pipes/PipeEditorFixture.h"
#include "tests/support/ShortcutProbe.h"

#include <gtest/gtest.h>

namespace {

class PipeEditorKeys : public PipeEditorFixture { };

TEST_F(PipeEditorKeys, NoKeyReachesTwoCommands)
{
    TEditPipeForm* form = Open(1);
    ASSERT_TRUE(form);
    frame->UpdateActions();
    TShortcutProbe probe;
    const QList<QKeySequence> keys = ProgramShortcutKeys();
    ASSERT_GT(keys.size(), 20);
    for (const QKeySequence& key : keys) {
        SCOPED_TRACE(key.toString().toStdString());
        for (const TShortcutProbe::TDelivery& d : probe.Press(form, key))
            EXPECT_FALSE(d.Ambiguous) << d.Name.toStdString();
    }
}

} // namespace
