/*
 * Checks that EFileStreamError fills the %s slots of its format in turn with the cleaned file path
 * and the system text, keeps any %s inside those texts literal, turns %% into %, and makes a
 * relative path absolute.
 */
#include "model/base/FileErrors.h"

#include <gtest/gtest.h>

#include <QDir>

TEST(FileErrors, PathAndSystemTextAreNotScanned)
{
    const EFileStreamError e(QStringLiteral("a %s b %s c %% %s"), QStringLiteral("/x/./y/../%s%d.rdc"),
                             QStringLiteral("sys %s"));
    // The third %s has no value left and becomes empty. The path loses its "./" and "y/.." parts.
    EXPECT_EQ(e.Message(), QStringLiteral("a /x/%s%d.rdc b sys %s c % "));
    EXPECT_EQ(e.FileName(), QStringLiteral("/x/%s%d.rdc"));
    EXPECT_STREQ(e.what(), "a /x/%s%d.rdc b sys %s c % ");

    const EFileStreamError one(QStringLiteral("Файл %s"), QStringLiteral("r.rdc"), QStringLiteral("sys"));
    // A relative file name is resolved against QDir::current().
    EXPECT_EQ(one.Message(), QStringLiteral("Файл ") + QDir::current().filePath(QStringLiteral("r.rdc")));
}
