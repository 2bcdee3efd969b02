// The installer's title window and document viewer driven from outside:
// the window against its table, the version date, the document buttons and
// F1, the viewer's paragraphs, a missing data volume and the exit question.
#include "installer_ui_support.h"

#include "../helpers/program_files.h"

namespace zirk::e2e {
namespace {

// Stamps a file with noon of a local calendar day. File times are kept in UTC, so the local time
// is converted first; noon leaves hours on both sides, so a shift of an hour cannot move the date
// to a neighbouring day. The file must already exist. A failed ASSERT leaves only this function:
// the test is marked as failed, but its caller goes on.
void SetLocalWriteTime(const std::string& path, WORD year, WORD month, WORD day) {
    SYSTEMTIME local{};
    local.wYear = year;
    local.wMonth = month;
    local.wDay = day;
    local.wHour = 12;
    SYSTEMTIME utc{};
    // A null zone means the time zone the machine is set to now.
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc));
    FILETIME time{};
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &time));
    UniqueHandle file(CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    // Only the last write time changes; the two nulls leave the creation and access times as they
    // are.
    ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &time));
}

// GetFocus would see only windows of the calling thread's own input queue, so the focus is asked
// of the thread that owns the window, which here belongs to another process. If the call fails,
// the zeroed structure yields null, which callers can treat as "no focus yet".
HWND Focused(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

// Position and size are compared in the parent's coordinates, so the place of the window on the
// screen does not matter. These are EXPECTs: one run reports each wrong edge, with the control's
// name.
void ExpectPlace(HWND control, int left, int top, int width, int height, const char* name) {
    const RECT rect = InParent(control);
    EXPECT_EQ(rect.left, left) << name;
    EXPECT_EQ(rect.top, top) << name;
    EXPECT_EQ(rect.right - rect.left, width) << name;
    EXPECT_EQ(rect.bottom - rect.top, height) << name;
}

TEST(InstallerTitle, WindowFollowsItsTableWithTheVolumesDate) {
    Kit kit;
    kit.Volume();
    kit.Readme("readme");
    kit.License("license");
    // After Volume, which puts the file there, and before Start, so that the program finds this
    // date when it builds its window.
    SetLocalWriteTime(kit / "setup.dat", 2007, 3, 5);
    drv::Process process = kit.Start();
    TitleWindow title(process.Id());

    EXPECT_EQ(drv::Text(title.window), std::string("ZIRK Install - Программа установки"));
    EXPECT_NE(drv::FindTopWindow(process.Id(), "ZIRK Install"), nullptr);  // the task bar's title
    const RECT client = drv::ClientScreenRect(title.window);
    EXPECT_EQ(client.right - client.left, 632);
    EXPECT_EQ(client.bottom - client.top, 272);

    // The checks below use indexes up to 6, so another count ends the test here.
    ASSERT_EQ(title.statics.size(), 7u);
    // The control's text holds a doubled ampersand, which a static control draws as a single one.
    // The shadow has the same text as the label and lies 2 pixels right and 1 down from it: 22, 18
    // against 20, 17.
    EXPECT_EQ(drv::Text(title.Label(0)), "Zirk Studio && Exerlo");  // shadow
    EXPECT_EQ(drv::Text(title.Label(1)), "Zirk Studio && Exerlo");
    EXPECT_EQ(drv::Text(title.Label(2)),
              std::string("Учебная система программирования и электронный задачник"));
    // Day first, with leading zeros: 5 March 2007 from the stamp above.
    EXPECT_EQ(drv::Text(title.Label(3)), std::string("Версия от 05.03.2007"));
    EXPECT_EQ(drv::Text(title.Label(6)),
              std::string("Система будет установлена в следующем каталоге:"));
    ExpectPlace(title.Label(0), 22, 18, 594, 32, "Label2");
    ExpectPlace(title.Label(1), 20, 17, 594, 32, "Label1");
    ExpectPlace(title.Label(2), 20, 59, 605, 23, "Label3");
    ExpectPlace(title.Label(3), 20, 96, 253, 19, "Label6");
    ExpectPlace(title.Label(4), 288, 97, 342, 19, "Label4");
    ExpectPlace(title.Label(5), 288, 121, 342, 19, "Label7");
    // For these two labels only the place is fixed; their text just has to be there.
    EXPECT_FALSE(drv::Text(title.Label(4)).empty());
    EXPECT_FALSE(drv::Text(title.Label(5)).empty());
    ExpectPlace(title.browse, 542, 175, 75, 25, "Button1");
    ExpectPlace(title.description, 15, 232, 178, 25, "Button2");
    ExpectPlace(title.agreement, 207, 232, 178, 25, "Button3");
    ExpectPlace(title.install, 424, 232, 89, 25, "Button4");
    ExpectPlace(title.exit, 528, 232, 89, 25, "Button5");

    // The field starts 20 pixels after its label and keeps its right edge.
    const RECT label = InParent(title.Label(6));
    const RECT edit = InParent(title.edit);
    EXPECT_EQ(edit.left, label.right + 20);
    // The right edge is 529 whatever the label's width, 13 pixels short of the browse button at
    // 542. A wider label therefore makes the field narrower instead of pushing it along.
    EXPECT_EQ(edit.right, 312 + 217);
    EXPECT_EQ(edit.top, 177);
    EXPECT_EQ(title.Destination(), std::string(zirk::testing::ExpectedProgramFiles() + "\\ZIRK"));

    // Focus arrives with activation, which a busy machine may deliver late.
    HWND focused = Focused(title.window);
    // Up to 50 rounds of 100 ms, about five seconds; the loop ends as soon as the install button
    // has the focus.
    for (int tries = 0; focused != title.install && tries < 50; ++tries) {
        Sleep(100);
        focused = Focused(title.window);
    }
    EXPECT_EQ(focused, title.install);
    const auto blue = drv::TextColor(title.Label(2));
    ASSERT_TRUE(blue.has_value());
    EXPECT_EQ(*blue, RGB(0, 0, 192));
    drv::Screenshot(title.window, drv::ShotPath("installer_title"));
    Quit(process, title.window);
}

// One combination of documents beside the installer. The two flags decide both which files are
// written and which buttons must show.
struct DocumentCase {
    const char* name;
    bool readme;
    bool license;
    const char* viewerCaption;  // what F1 opens; nullptr: nothing
};

// With both files F1 opens the description; the agreement comes up only when there is no
// description.
const DocumentCase kDocumentCases[] = {
    {"Both", true, true, "Описание системы [файл readme.txt]"},
    {"LicenseOnly", false, true, "Лицензионное соглашение [файл license.txt]"},
    {"ReadmeOnly", true, false, "Описание системы [файл readme.txt]"},
    {"Neither", false, false, nullptr},
};

class InstallerDocuments : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(InstallerDocuments, ButtonsAndF1FollowTheFilesBesideTheInstaller) {
    const DocumentCase& c = GetParam();
    Kit kit;
    kit.Volume();
    if (c.readme) {
        kit.Readme("readme");
    }
    if (c.license) {
        kit.License("license");
    }
    drv::Process process = kit.Start();
    TitleWindow title(process.Id());

    EXPECT_EQ(drv::IsVisible(title.description), c.readme);
    EXPECT_EQ(drv::IsVisible(title.agreement), c.license);
    if (c.license) {
        // Without the description the agreement takes its place.
        EXPECT_EQ(InParent(title.agreement).left, c.readme ? 207 : 15);
    }

    drv::KeyToFocus(title.window, VK_F1);
    if (c.viewerCaption == nullptr) {
        // That nothing opens cannot be waited for, so the program gets half a second and a round
        // trip through its message queue before the test looks.
        Sleep(500);
        drv::Sync(title.window);
        EXPECT_EQ(drv::FindTopWindow(process.Id(), "TInstF2"), nullptr);
        EXPECT_FALSE(drv::FindDialog(process.Id()).has_value());
    } else {
        HWND viewer = drv::WaitWindow(process.Id(), "TInstF2", kWaitMs);
        EXPECT_EQ(drv::Text(viewer), std::string(c.viewerCaption));
        drv::KeyToFocus(viewer, VK_ESCAPE);
        drv::WaitWindowGone(process.Id(), "TInstF2", kWaitMs);
    }
    Quit(process, title.window);
}

// The name becomes the end of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, InstallerDocuments, ::testing::ValuesIn(kDocumentCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InstallerViewer, FlowsParagraphsStartsAtTheTopAndKeepsItsMinimumSize) {
    Kit kit;
    kit.Volume();
    // Six file lines become four viewer lines; then enough text to scroll.
    std::string readme =
        std::string("Line one\r\n  line two\r\n\r\n- item a\r\ncontinued\r\n* item b\r\n");
    std::string tail;
    // Each round adds a blank line and a paragraph of two file lines, which the viewer should join
    // into "Paragraph 1 wrapped line" and so on.
    for (int i = 1; i <= 120; ++i) {
        tail += "\r\n\r\nParagraph " + std::to_string(i) + "\r\nwrapped line";
    }
    kit.Readme(readme + tail);
    kit.License(std::string("Лицензия\nстрока с LF\n"));
    drv::Process process = kit.Start();
    TitleWindow title(process.Id());

    drv::Click(title.description);
    HWND viewer = drv::WaitWindow(process.Id(), "TInstF2", kWaitMs);
    HWND memo = drv::FindChild(viewer, "Edit");
    ASSERT_NE(memo, nullptr);
    const std::string text = drv::Text(memo);
    // A single line break becomes a space and the indent of "line two" goes; a blank line stays; a
    // line starting with "-" or "*" begins a new line, while "continued" joins the item before it.
    EXPECT_TRUE(text.starts_with("Line one line two\r\n\r\n- item a continued\r\n* item b\r\n"))
        << text.substr(0, 80);
    // The last paragraph shows that the long text arrived whole.
    EXPECT_NE(text.find("Paragraph 120 wrapped line"), std::string::npos);
    EXPECT_TRUE((GetWindowLongW(memo, GWL_STYLE) & ES_READONLY) != 0);

    RECT outer = drv::ScreenRect(viewer);
    EXPECT_EQ(outer.right - outer.left, 696);
    EXPECT_EQ(outer.bottom - outer.top, 480);
    HWND ok = drv::FindButton(viewer, "OK");
    const RECT client = drv::ClientScreenRect(viewer);
    // Measured at the first size and compared again after the window has shrunk.
    const LONG margin = client.right - drv::ScreenRect(ok).right;
    drv::Screenshot(viewer, drv::ShotPath("installer_viewer"));

    // Scrolled down and opened again: the text starts from its first line.
    SendMessageW(memo, EM_LINESCROLL, 0, 100);
    // Without proof that the text did scroll, the zero expected after reopening would say nothing.
    EXPECT_GT(SendMessageW(memo, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    drv::KeyToFocus(viewer, VK_RETURN);  // Enter is the OK button's
    drv::WaitWindowGone(process.Id(), "TInstF2", kWaitMs);
    drv::Click(title.description);
    viewer = drv::WaitWindow(process.Id(), "TInstF2", kWaitMs);
    drv::Sync(viewer);
    // The edit control is still the one found at the first opening, so this relies on the viewer
    // being hidden, not destroyed, when it closes.
    EXPECT_EQ(SendMessageW(memo, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // Both start at 1, so values that were never filled in cannot pass for the expected zeros.
    DWORD start = 1, end = 1;
    SendMessageW(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);

    // Smaller than 300 x 300 it does not get; OK keeps its distance to the edge.
    SetWindowPos(viewer, nullptr, 0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    drv::Sync(viewer);
    outer = drv::ScreenRect(viewer);
    // Asked for 120 x 90, the window stops at 300 in both directions.
    EXPECT_EQ(outer.right - outer.left, 300);
    EXPECT_EQ(outer.bottom - outer.top, 300);
    const RECT smaller = drv::ClientScreenRect(viewer);
    EXPECT_EQ(smaller.right - drv::ScreenRect(ok).right, margin);
    drv::KeyToFocus(viewer, VK_ESCAPE);
    drv::WaitWindowGone(process.Id(), "TInstF2", kWaitMs);

    // The agreement in another caption, LF-only lines joined.
    drv::Click(title.agreement);
    viewer = drv::WaitWindow(process.Id(), "TInstF2", kWaitMs);
    EXPECT_EQ(drv::Text(viewer), std::string("Лицензионное соглашение [файл license.txt]"));
    // The line feed inside becomes a space, and the one at the end leaves no empty line behind.
    EXPECT_EQ(drv::Text(drv::FindChild(viewer, "Edit")), std::string("Лицензия строка с LF"));
    drv::Click(drv::FindButton(viewer, "OK"));
    drv::WaitWindowGone(process.Id(), "TInstF2", kWaitMs);
    Quit(process, title.window);
}

struct MissingVolumeCase {
    const char* exeName;
    const char* message;
};

// The data file is looked for under the program's own base name: setup.exe wants setup.dat,
// ZIRKInst.exe wants ZIRKInst.dat. In the second case setup.dat stays in place, which shows that
// it is not taken as a substitute.
TEST(InstallerTitle, MissingVolumeIsNamedAndEndsTheProgramUnseen) {
    const MissingVolumeCase cases[] = {
        {"setup.exe",
         "Не найден файл setup.dat.\r\nВыполнить установку системы Zirk Studio "
         "невозможно."},
        {"ZIRKInst.exe",
         "Не найден файл ZIRKInst.dat.\r\nВыполнить установку системы Zirk "
         "Studio невозможно."},
    };
    for (const MissingVolumeCase& c : cases) {
        SCOPED_TRACE(c.exeName);
        Kit kit;
        kit.exeName = c.exeName;
        kit.Volume();  // setup.dat: not the volume of ZIRKInst.exe
        if (std::string(c.exeName) == "setup.exe") {
            RemoveFile(kit / "setup.dat");
        }
        drv::Process process = kit.Start();
        const drv::Dialog box = drv::WaitDialog(process.Id(), kWaitMs);
        EXPECT_EQ(box.title, std::string("Ошибка"));
        EXPECT_EQ(box.text, std::string(c.message));
        EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
        // The title window is never seen at its normal size.
        HWND main = drv::FindTopWindow(process.Id(), "TInstF1", false);
        // No window, a hidden one and a minimised one are all accepted.
        EXPECT_TRUE(main == nullptr || !drv::IsVisible(main) || IsIconic(main));
        drv::Click(drv::FindButton(box.window, "OK"));
        // A deployment tool learns that the data was not there.
        EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(3));
    }
}

TEST(InstallerTitle, EscAsksBeforeLeavingAndNoKeepsTheInstaller) {
    Kit kit;
    kit.Volume();
    drv::Process process = kit.Start();
    TitleWindow title(process.Id());

    drv::KeyToFocus(title.window, VK_ESCAPE);
    drv::Dialog box = drv::AnswerDialog(process.Id(), std::string("Нет"), kWaitMs);
    EXPECT_EQ(box.title, std::string("Подтверждение"));
    EXPECT_EQ(box.text,
              std::string("Вы хотите выйти из программы,\r\nне выполнив установку системы?"));
    EXPECT_EQ(box.buttons, (std::vector<std::string>{std::string("Да"), std::string("Нет")}));
    // The first question must be gone before Esc is pressed again, or the next wait could find the
    // old box.
    drv::WaitWindowGone(process.Id(), "TMessageForm", kWaitMs);
    EXPECT_TRUE(process.Running());
    EXPECT_TRUE(drv::IsVisible(title.window));

    drv::KeyToFocus(title.window, VK_ESCAPE);
    drv::AnswerDialog(process.Id(), std::string("Да"), kWaitMs);
    // Leaving by choice counts as success, unlike the code 3 for missing data.
    EXPECT_EQ(process.WaitExit(kWaitMs), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace zirk::e2e
