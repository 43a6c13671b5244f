#include "platform/os/OsVersion.h"

#include <gtest/gtest.h>

TEST(OsVersion, LinuxTakesTheModernDataFolderBranch) { EXPECT_GT(tarn::os::majorVersion(), 5); }
