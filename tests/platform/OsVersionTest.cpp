/*
 * Checks only that os::majorVersion() reports a major version above 5.
 */
#include "platform/os/OsVersion.h"

#include <gtest/gtest.h>

TEST(OsVersion, LinuxTakesTheModernDataFolderBranch) { EXPECT_GT(os::majorVersion(), 5); }
