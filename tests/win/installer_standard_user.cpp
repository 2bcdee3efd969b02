// Placement as a student meets it: run by an account without administrator
// rights (scripts/standard-user-session.sh), over a program folder that an
// administrator installed and the account may not change. Closing programs
// cannot help there, so the user is not asked to; the report says why.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../helpers/installer_sandbox.h"
#include "common/files.h"
#include "common/win32_error.h"
#include "installer/install_engine.h"

namespace zirk {
namespace {

TEST(PlaceFileAsStandardUser, FileTheUserMayNotReplaceIsListedWithTheReason) {
    const char* programDir = std::getenv("ZIRK_PROGRAM_DIR");
    ASSERT_NE(programDir, nullptr) << "run through scripts/standard-user-session.sh";
    testing::InstallerSandbox box;
    box.folders.InstallDir = programDir;
    InstallRunState& state = box.engine->State();
    state.StagingDir = box.root / "TEMP";
    state.StagingCreated = true;  // the old version would be kept there
    ASSERT_TRUE(ForceDirectories(state.StagingDir));
    const std::string destination = box.Inst("loadzirk.dat");
    const auto before = testing::ReadBytes(destination);
    ASSERT_TRUE(before.has_value());
    testing::WriteBytes(state.StagingDir + "\\loadzirk.dat", "new marker");

    box.engine->PlaceFile("loadzirk.dat");

    EXPECT_TRUE(box.ui.questions.empty());
    EXPECT_EQ(state.Failures.FailedUpdates,
              (std::vector<FailedUpdate>{{destination, SystemMessage(ERROR_ACCESS_DENIED)}}));
    EXPECT_EQ(testing::ReadBytes(destination), before);
    EXPECT_FALSE(FileExists(state.StagingDir + "\\loadzirk.dat"));
    EXPECT_TRUE(testing::PlacedFiles(*box.journal).empty());
}

}  // namespace
}  // namespace zirk
