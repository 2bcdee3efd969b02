// The UI driver against a window whose contents are known
// (tests/helpers/driver_probe.cpp), so that end-to-end tests can trust what
// it reads and does.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../helpers/argv_record.h"
#include "../helpers/test_folder.h"
#include "core/text.h"
#include "ui_driver.h"

namespace zirk {
namespace {

using namespace zirk::driver;
using zirk::testing::TestFolder;

// Starts a separate probe program for each test and checks that the driver reads its window and
// acts on it as expected. SetUp launches the process and waits for its window, which must exist
// before any child can be looked up. Tests address controls by their position in
// Children(window_), and clicks and keys are confirmed through the text the probe writes into its
// log control. That log belongs to another process, so it is polled, not read once.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring probe = zirk::testing::HelperProgram(L"driver_probe.exe");
        // A fatal failure here makes gtest skip the test body, so no test runs with an empty
        // process_.
        ASSERT_FALSE(probe.empty()) << "ZIRK_TEST_BIN is not set";
        // Under another name from a folder of its own, as the product is started.
        process_.emplace(Start(std::string("проба.exe"), dir_ / "probe", "", "",
                               std::string(probe.begin(), probe.end())));
        window_ = WaitWindow(process_->Id(), "TDriverProbe");
    }

    // Enumerates the children afresh on each call and gives null for an index past the end.
    HWND ChildAt(std::size_t index) {
        const std::vector<HWND> children = Children(window_);
        return index < children.size() ? children[index] : nullptr;
    }

    // Looks every 20 ms, at most 500 times, then reads once more so that a timeout reports the
    // text actually found.
    void WaitLog(const std::string& expected) {
        HWND log = ChildAt(6);
        for (int waited = 0; waited < 10000 && Text(log) != expected; waited += 20) {
            Sleep(20);
        }
        EXPECT_EQ(Text(log), expected);
    }

    TestFolder dir_;
    // Declared after dir_, so it is destroyed before the folder its program was started from.
    std::optional<Process> process_;
    HWND window_ = nullptr;
};

TEST_F(DriverTest, FindsWindowsAndReadsTexts) {
    EXPECT_EQ(WaitWindow(process_->Id(), std::string("Проба")), window_);  // by caption too
    EXPECT_EQ(FindTopWindow(process_->Id(), "TNoSuchForm"), nullptr);
    EXPECT_THROW(WaitWindow(process_->Id(), "TNoSuchForm", 200), DriverError);
    EXPECT_EQ(ClassName(window_), "TDriverProbe");
    EXPECT_EQ(Text(window_), std::string("Проба"));
    // Fatal, because the indices below, up to 6 for the log, rely on this count.
    ASSERT_EQ(Children(window_).size(), 7u);
    EXPECT_EQ(FindButton(window_, std::string("&Открыть")), ChildAt(0));
    EXPECT_EQ(FindChild(window_, "Static", std::string("Готово")), ChildAt(2));
    EXPECT_EQ(
        ListBoxItems(ChildAt(3)),
        (std::vector<std::string>{std::string("один"), std::string("два"), std::string("три")}));
    // The raw position, not a percentage: 40 in a range of 135 would be about 30 percent.
    EXPECT_EQ(ProgressPosition(ChildAt(4)), 40);
    EXPECT_EQ(ProgressRange(ChildAt(4)), std::make_pair(0, 135));
    SetText(ChildAt(5), std::string("C:\\Программы"));
    EXPECT_EQ(Text(ChildAt(5)), std::string("C:\\Программы"));
    // The program was started by the path it was copied to.
    EXPECT_EQ(process_->ExePath(), dir_ / std::string("probe\\проба.exe"));
}

TEST_F(DriverTest, ClicksAndAnswersAMessageBoxByCaption) {
    // No & here, unlike the first test: both spellings must find the button.
    Click(FindButton(window_, std::string("Открыть")));
    const Dialog dialog = AnswerDialog(process_->Id(), std::string("Нет"));
    EXPECT_EQ(dialog.title, std::string("Вопрос"));
    EXPECT_EQ(dialog.text, std::string("Продолжить?"));
    EXPECT_EQ(dialog.buttons, (std::vector<std::string>{std::string("Да"), std::string("Нет")}));
    WaitLog("answer " + std::to_string(IDNO));

    Click(FindButton(window_, std::string("Открыть")));
    EXPECT_THROW(AnswerDialog(process_->Id(), "OK"), DriverError);  // no such button
    // The failed answer above must have left the box open, since this one answers it.
    AnswerDialog(process_->Id(), std::string("Да"));
    // IDYES logs "answer 6", so the earlier "answer 7" cannot satisfy this wait.
    WaitLog("answer " + std::to_string(IDYES));
}

TEST_F(DriverTest, KeysReachTheWindowAndAltF4ClosesIt) {
    Key(window_, VK_F5);
    WaitLog("key " + std::to_string(VK_F5));
    Key(window_, VK_ESCAPE);
    WaitLog("key " + std::to_string(VK_ESCAPE));

    AltF4(window_);
    EXPECT_EQ(process_->WaitExit(), std::optional<DWORD>(7));
}

TEST_F(DriverTest, ColoursComeFromTheScreen) {
    const COLORREF red = RGB(255, 0, 0);
    const COLORREF yellow = RGB(255, 255, 0);
    EXPECT_EQ(PixelColor(ChildAt(1), 140, 25), yellow);  // background right of the text
    EXPECT_EQ(PixelColor(ChildAt(2), 140, 25), RGB(255, 255, 255));
    EXPECT_EQ(TextColor(ChildAt(1)), std::optional<COLORREF>(red));
    EXPECT_EQ(TextColor(ChildAt(2)), std::optional<COLORREF>(RGB(0, 0, 0)));
    EXPECT_GT(CountColor(CaptureClient(ChildAt(1)), red, 0), 10);
    // Red found in one label must be absent from its neighbour.
    EXPECT_EQ(CountColor(CaptureClient(ChildAt(2)), red, 40), 0);

    const Image whole = CaptureWindow(window_);
    const RECT rect = ScreenRect(window_);
    // A RECT's right and bottom edges are exclusive, so the plain difference is the size.
    EXPECT_EQ(whole.width, rect.right - rect.left);
    EXPECT_EQ(whole.height, rect.bottom - rect.top);
    const std::string shot = ShotPath("driver_probe");
    Screenshot(window_, shot);
    // Binary mode keeps the \r\n inside the PNG signature untranslated.
    std::ifstream file(Wide(shot).c_str(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    EXPECT_EQ(bytes.str().substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_GT(bytes.str().size(), 1000u);
}

}  // namespace
}  // namespace zirk
