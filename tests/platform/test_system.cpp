// The program's folders and the system's version.
#include <gtest/gtest.h>

#include "files.h"
#include "system.h"
#include "testsupport.h"

TEST(Files, PreferencesLiveInTheProgramsFolderOfTheConfigHome) {
    // Every test relies on this redirect to keep away from the user's real preferences.
    EXPECT_EQ(preferencesFolder(), testsupport::configHome() + "/Velbo");
}

TEST(System, VersionComesFromTheRunningSystem) {
    const OsVersion version = osVersion();
    EXPECT_GT(version.major, 0);
    EXPECT_GE(version.minor, 0);
    EXPECT_GE(version.bugfix, 0);
}
