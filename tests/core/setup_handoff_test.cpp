/*
 * Follows a program start that is passed on as one text: encoding, decoding, the decision whether
 * it may run, and the command line built from it. A ProgramStart holds the file, its arguments and
 * the folder to start in, in that order. Decoding judges the shape alone, so IsSetupStartIn is
 * needed as a separate step to compare the file and folder with the allowed ones.
 */
#include "core/setup_handoff.h"

#include <gtest/gtest.h>

namespace zirk {
namespace {

TEST(SetupHandoff, StartTravelsAsItWasAndOnlyInThatShape) {
    const ProgramStart start{R"(C:\Program Files\Учёба\ZIRKSetup.exe)", R"(-FAST "D:\Мои")",
                             R"(C:\Program Files\Учёба)"};
    EXPECT_EQ(DecodeProgramStart(EncodeProgramStart(start)), start);
    // Empty arguments are still a field, so they must not be mistaken for a missing one.
    const ProgramStart bare{R"(C:\Z\ZIRKSetup.exe)", "", R"(C:\Z)"};
    EXPECT_EQ(DecodeProgramStart(EncodeProgramStart(bare)), bare);

    using namespace std::string_literals;
    // The shape is three fields of valid UTF-8, each closed by a zero. The wrong ones have no
    // field, two, a third left open, four, an overlong byte pair, and no zero at all.
    for (const std::string& wrong :
         {""s, "a\0b\0"s, "a\0b\0c"s, "a\0b\0c\0d\0"s, "a\0\xC0\xAF\0c\0"s, "abc"s}) {
        EXPECT_FALSE(DecodeProgramStart(wrong).has_value()) << wrong;
    }
}

TEST(SetupHandoff, OnlyTheSetupProgramOfAnAllowedFolderIsStarted) {
    // The folders carry no backslash at the end, and the start folders in the table are written
    // the same way.
    const std::vector<std::string> dirs = {R"(C:\Program Files\ZIRK)",
                                           R"(C:\Users\Ученик\AppData\Local\Programs\ZIRK)"};
    const struct {
        ProgramStart start;
        bool accepted;
    } cases[] = {
        {{R"(C:\Program Files\ZIRK\ZIRKSetup.exe)", "-FAST", R"(C:\Program Files\ZIRK)"}, true},
        // Letter case does not make another file, Cyrillic included.
        {{R"(c:\program files\zirk\zirksetup.EXE)", "", R"(C:\PROGRAM FILES\ZIRK)"}, true},
        {{R"(C:\Users\УЧЕНИК\AppData\Local\Programs\ZIRK\ZIRKSetup.exe)", "",
          R"(C:\Users\ученик\AppData\Local\Programs\ZIRK)"},
         true},
        // Another program, another folder, a way out of the folder.
        {{R"(C:\Program Files\ZIRK\ZirkQRX.exe)", "", R"(C:\Program Files\ZIRK)"}, false},
        {{R"(C:\Windows\System32\cmd.exe)", "", R"(C:\Program Files\ZIRK)"}, false},
        {{R"(C:\Program Files\ZIRK\..\Evil\ZIRKSetup.exe)", "", R"(C:\Program Files\ZIRK)"}, false},
        {{R"(C:\Program Files\ZIRK\sub\ZIRKSetup.exe)", "", R"(C:\Program Files\ZIRK)"}, false},
        {{R"(\\server\share\ZIRKSetup.exe)", "", R"(\\server\share)"}, false},
        // The right program started in a folder that is not its own.
        {{R"(C:\Program Files\ZIRK\ZIRKSetup.exe)", "", R"(C:\Temp)"}, false},
        // One folder's program started in the other.
        {{R"(C:\Program Files\ZIRK\ZIRKSetup.exe)", "",
          R"(C:\Users\Ученик\AppData\Local\Programs\ZIRK)"},
         false},
    };
    for (const auto& c : cases) {
        // The file must be an allowed folder, a backslash and the program name, and the start
        // folder must be that same folder. Paths through .. or sub fail although they begin with
        // an allowed folder.
        EXPECT_EQ(IsSetupStartIn(c.start, dirs, "ZIRKSetup.exe"), c.accepted) << c.start.file;
    }
    const ProgramStart setup{R"(C:\Program Files\ZIRK\ZIRKSetup.exe)", "",
                             R"(C:\Program Files\ZIRK)"};
    EXPECT_FALSE(IsSetupStartIn(setup, dirs, ""));
    EXPECT_FALSE(IsSetupStartIn(setup, {}, "ZIRKSetup.exe"));
    // Plain joining would make this a match, since an empty folder, a backslash and the name give
    // exactly this file. An empty folder must therefore be refused in its own right.
    EXPECT_FALSE(IsSetupStartIn({R"(\ZIRKSetup.exe)", "", ""}, {""}, "ZIRKSetup.exe"));
}

TEST(SetupHandoff, CommandLineQuotesTheProgramAndKeepsTheArguments) {
    // The program path alone gets new quotes; the arguments already hold theirs, and quoting them
    // again would change how they split.
    EXPECT_EQ(ProgramCommandLine({R"(C:\Program Files\ZIRK\ZIRKSetup.exe)", R"(-FAST "D:\Мои")",
                                  R"(C:\Program Files\ZIRK)"}),
              R"("C:\Program Files\ZIRK\ZIRKSetup.exe" -FAST "D:\Мои")");
    // Without arguments no blank follows the closing quote.
    EXPECT_EQ(ProgramCommandLine({R"(C:\Z\ZIRKSetup.exe)", "", R"(C:\Z)"}),
              R"("C:\Z\ZIRKSetup.exe")");
}

}  // namespace
}  // namespace zirk
