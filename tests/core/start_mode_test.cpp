/*
 * Checks that the name under which the program file was started picks its mode. StartModeForPath
 * looks at the file name after the last separator or drive colon, compares it without regard to
 * ASCII letter case, and falls back to the installer for names it does not know.
 */
#include "core/start_mode.h"

#include <gtest/gtest.h>

#include "core/text.h"

namespace zirk {
namespace {

TEST(StartMode, FileNameDecides) {
    const struct {
        std::string path;
        StartMode mode;
    } cases[] = {
        {"C:\\Program Files\\ZIRK\\ZIRKSetup.exe", StartMode::Setup},
        {"C:\\ZIRK\\zirksetup.exe", StartMode::Setup},
        {"D:\\ZirkSetup.EXE", StartMode::Setup},
        {"ZIRKSETUP.EXE", StartMode::Setup},
        {"C:ZIRKSetup.exe", StartMode::Setup},
        // The folder plays no part.
        {"C:\\ZIRKSETUP.EXE\\setup.exe", StartMode::Installer},
        {"\\\\server\\share\\ZIRKSETUP.EXE", StartMode::Setup},
        {"C:\\ZIRK\\setup.exe", StartMode::Installer},
        {"C:\\ZIRK\\ZIRKSetup2.exe", StartMode::Installer},
        {"C:\\ZIRK\\ZIRKSetup.exe.bak", StartMode::Installer},
        {"C:\\ZIRK\\ZIRKSetup", StartMode::Installer},
        {"C:\\ZIRK\\ ZIRKSetup.exe", StartMode::Installer},
        {"", StartMode::Installer},
        {"C:\\ZIRK\\", StartMode::Installer},
        // Only a..z change case: a Cyrillic letter that looks like a Latin
        // one is another letter.
        {"C:\\" + std::string("ZIRKSеtup.exe"), StartMode::Installer},
        {"C:\\WINDOWS\\system32\\remzap.exe", StartMode::Uninstaller},
        {"D:\\kit\\REMZAP.EXE", StartMode::Uninstaller},
        {"C:\\WINDOWS\\system32\\remzap2.exe", StartMode::Installer},
        {"C:\\remzap.exe\\setup.exe", StartMode::Installer},
    };
    for (const auto& test : cases) {
        // The whole name must match: a 2 before the dot, .bak behind it, a missing .exe or a blank
        // in front each lead to the installer, as does an empty path.
        EXPECT_EQ(StartModeForPath(test.path), test.mode) << test.path;
    }
}

}  // namespace
}  // namespace zirk
