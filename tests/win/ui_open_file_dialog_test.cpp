// The system's file-open dialog as the framework shows it: the chosen file
// comes back whole, Cancel gives nothing, and the current folder stays.
#include <gtest/gtest.h>

#include <windows.h>

#include <dlgs.h>

#include <optional>
#include <string>

#include "../helpers/test_files.h"
#include "../helpers/test_folder.h"
#include "common/files.h"
#include "core/text.h"
#include "ui/open_file_dialog.h"
#include "ui_support.h"

namespace zirk {
namespace {

using test::WhenShown;

// Opens the system's file dialog through ChooseFileToOpen and answers it from a WhenShown timer
// that fires inside the dialog's own loop. Each case types a path relative to the starting folder
// and presses IDOK, or presses IDCANCEL. The result, the title seen and the process's current
// folder are checked once the call returns.
TEST(OpenFileDialog, ReturnsTheChosenFileOrNothing) {
    struct Case {
        const char* what;
        const char* typed;  // nullptr: Cancel
        std::optional<std::string> chosen;
    };
    testing::TestFolder dir;
    testing::WriteBytes(dir / std::string("Среда.exe"), "");
    // Neither 李 nor Қ exists in code page 1251, so this path survives only if it stays Unicode all
    // the way through the dialog.
    ASSERT_TRUE(ForceDirectories(dir / "Zoë 李"));
    testing::WriteBytes(dir / "Zoë 李\\Қазақ.exe", "");
    const Case cases[] = {
        {"typed", "Среда.exe", dir / std::string("Среда.exe")},
        {"in a folder outside 1251", "Zoë 李\\Қазақ.exe", dir / "Zoë 李\\Қазақ.exe"},
        {"cancelled", nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = CurrentDirectory();
        std::string title;
        WhenShown dialog{L"#32770", [&](HWND window) {
                             title = test::TextOf(window);
                             if (c.typed != nullptr) {
                                 // cmb13 is the dialog's file name box. It is filled before the
                                 // click is posted, so OK finds the name there.
                                 SetDlgItemTextW(window, cmb13, Wide(std::string(c.typed)).c_str());
                             }
                             PostMessageW(GetDlgItem(window, c.typed ? IDOK : IDCANCEL), BM_CLICK,
                                          0, 0);
                         }};
        const std::optional<std::string> chosen =
            ChooseFileToOpen(nullptr, {dir.Path(), std::string("Выбор файла"),
                                       std::string("Программы (*.exe)|*.exe"), "exe"});
        EXPECT_TRUE(dialog.Done());
        EXPECT_EQ(title, std::string("Выбор файла"));
        // Stops the test on a mismatch, so that *c.chosen below is read only when it holds a
        // value.
        ASSERT_EQ(chosen.has_value(), c.chosen.has_value());
        if (chosen) {
            EXPECT_TRUE(EqualsNoCase(*chosen, *c.chosen)) << *chosen;
        }
        EXPECT_EQ(CurrentDirectory(), before);
    }
}

}  // namespace
}  // namespace zirk
