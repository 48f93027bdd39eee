/*
 * Checks that AppVersionString equals the build's TNV_PROJECT_VERSION and is not empty.
 */
#include "app/common/AppVersion.h"

#include <gtest/gtest.h>

TEST(AppVersion, ComesFromTheBuild)
{
    EXPECT_EQ(AppVersionString(), QStringLiteral(TNV_PROJECT_VERSION));
    EXPECT_FALSE(AppVersionString().isEmpty());
}
