// The file name under which the program is started decides what it is:
// "ZIRKSETUP.EXE" in any letter case is the setup program, any other name
// the installer. Started from outside like a user would, from two folders.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "../helpers/classes_keys.h"
#include "../helpers/test_files.h"
#include "../helpers/test_folder.h"
#include "common/files.h"
#include "core/text.h"
#include "ui_driver.h"

namespace zirk {
namespace {

using namespace zirk::driver;
using zirk::testing::TestFolder;
using zirk::testing::WriteBytes;

// An archive with no entries: the end-of-central-directory record alone.
const std::string kEmptyZip = std::string("PK\x05\x06", 4) + std::string(18, '\0');

struct ModeCase {
    const char* exeName;
    const char* windowClass;  // the main window of the mode
    const char* otherClass;   // the main window of the other mode
};

const ModeCase kCases[] = {
    {"zirksetup.exe", "TForm1", "TInstF1"},  {"ZirkSetup.EXE", "TForm1", "TInstF1"},
    {"ZIRKSETUP.EXE", "TForm1", "TInstF1"},  {"setup.exe", "TInstF1", "TForm1"},
    {"ZIRKSetup2.exe", "TInstF1", "TForm1"}, {"ZIRKInst.exe", "TInstF1", "TForm1"},
};

// What each mode needs beside itself to get as far as its main window: the
// setup its environment and marker file, the installer its data volume.
void PrepareFolder(const std::string& folder, const std::string& exeName) {
    ASSERT_TRUE(ForceDirectories(folder));
    if (UpperAscii(exeName) == "ZIRKSETUP.EXE") {
        WriteBytes(folder + "\\ZirkQRX.exe", "");
        WriteBytes(folder + "\\loadzirk.dat", "");
    } else {
        const std::string stem = exeName.substr(0, exeName.rfind('.'));
        WriteBytes(folder + "\\" + stem + ".dat", kEmptyZip);
    }
}

void PrintTo(const ModeCase& mode, std::ostream* out) {
    *out << mode.exeName << " -> " << mode.windowClass;
}

class ModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeTest, FileNameChoosesTheProgram) {
    const ModeCase& mode = GetParam();
    // The setup associates ".pas" with the folder it starts from.
    const zirk::testing::ClassesKeysRestored restored(zirk::testing::PascalFileType());
    TestFolder dir;
    const std::string folders[] = {dir / "first", dir / std::string("Вторая папка\\дистрибутив")};
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder + "\\" + mode.exeName);
        PrepareFolder(folder, mode.exeName);
        Process process = Start(mode.exeName, folder);

        HWND window = WaitWindow(process.Id(), mode.windowClass);
        EXPECT_TRUE(IsVisible(window));
        EXPECT_EQ(FindTopWindow(process.Id(), mode.otherClass, false), nullptr);
        if (&folder == &folders[0]) {
            // Names that differ in case only would share one file.
            int index = 0;
            while (std::string_view(kCases[index].exeName) != mode.exeName) {
                ++index;
            }
            Screenshot(window, ShotPath(std::string("mode_")
                                            .append(std::to_string(index + 1))
                                            .append("_")
                                            .append(mode.windowClass)));
        }

        // Closed as a user would: the installer asks first, the setup does not.
        AltF4(window);
        if (std::string_view(mode.windowClass) == "TInstF1") {
            const Dialog question = AnswerDialog(process.Id(), std::string("Да"));
            EXPECT_EQ(question.text.rfind(std::string("Вы хотите выйти из программы"), 0), 0u)
                << question.text;
        }
        EXPECT_EQ(process.WaitExit(), std::optional<DWORD>(0));
    }
}

INSTANTIATE_TEST_SUITE_P(Names, ModeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                             std::string name;
                             for (const char* c = info.param.exeName; *c != '\0'; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace zirk
