// The setup's about dialog, driven from outside: opened by F1 and by its
// button, closed by Esc, Enter and OK, its texts, portraits and e-mail
// labels.
#include <gtest/gtest.h>

#include "../helpers/argv_record.h"
#include "setup_ui_support.h"

namespace zirk::setup_ui {
namespace {

HWND StaticWithText(HWND dialog, const std::string& text) {
    HWND found = drv::FindChild(dialog, "Static", text);
    if (found == nullptr) {
        throw drv::DriverError("no text " + text);
    }
    return found;
}

// A mail program registered for "mailto:" links, as a user's would be: a
// copy of the argument recorder, so the test sees what it was asked.
class MailProgram {
public:
    MailProgram() {
        const std::string program = folder_ / "mailer.exe";
        if (!CopyFileW(testing::HelperProgram(L"argv_recorder.exe").c_str(), Wide(program).c_str(),
                       FALSE)) {
            throw drv::DriverError("cannot copy the argument recorder");
        }
        record_ = Wide(program + ".args.txt");
        const std::wstring command = L"\"" + Wide(program) + L"\" \"%1\"";
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CLASSES_ROOT, L"mailto\\shell\\open\\command", 0, nullptr, 0,
                            KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
            throw drv::DriverError("cannot register the mail program");
        }
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }

    // What the mail program was asked for since the last request, once it
    // has been started; nothing when it is not started within the time.
    std::optional<std::vector<std::string>> NextRequest() {
        const std::optional<testing::ArgvRecord> record = testing::ReadArgvRecord(record_, 15000);
        DeleteFileW(record_.c_str());
        if (!record) {
            return std::nullopt;
        }
        return record->args;
    }

private:
    testing::ClassesKeysRestored restored_{{L"mailto"}};
    testing::TestFolder folder_;
    std::wstring record_;
};

// Waits until the pointer shows this cursor (nullptr: any but that one).
bool PointerComesToShow(HCURSOR wanted, HCURSOR other = nullptr) {
    for (int waited = 0; waited < 3000; waited += 50) {
        const HCURSOR shown = drv::PointerCursor();
        if (wanted != nullptr ? shown == wanted : shown != other) {
            return true;
        }
        Sleep(50);
    }
    return false;
}

TEST(SetupAbout, OpensOnF1AndItsButtonAndClosesOnEscEnterAndOk) {
    SetupFixture fixture;
    drv::Process process = fixture.Start();
    const MainWindow w = MainWindow::Find(process.Id());

    drv::KeyToFocus(w.form, VK_F1);
    HWND about = Shown(process.Id(), "TForm3");
    EXPECT_EQ(drv::Text(about), std::string("Сведения об авторах"));
    const RECT client = drv::ClientScreenRect(about);
    EXPECT_EQ(client.right - client.left, 417);
    EXPECT_EQ(client.bottom - client.top, 409);
    // The main window waits while the dialog is up.
    EXPECT_FALSE(drv::IsEnabled(w.form));

    for (const char* text : {"Автор учебной системы программирования", "Zirk Studio",
                             "Автор электронного задачника", "Exerlo"}) {
        StaticWithText(about, std::string(text));
    }
    // Both authors share one affiliation, broken at the same place.
    std::vector<std::string> twoLine;
    for (HWND child : drv::Children(about)) {
        const std::string text = drv::Text(child);
        if (text.find("\r\n") != std::string::npos) {
            twoLine.push_back(text);
        }
    }
    ASSERT_EQ(twoLine.size(), 2u);
    EXPECT_EQ(twoLine[0], twoLine[1]);

    // "ОК" in Cyrillic letters, not the Latin "OK".
    EXPECT_NE(drv::FindButton(about, std::string("ОК")), nullptr);
    EXPECT_EQ(drv::FindButton(about, "OK"), nullptr);

    // The portraits are drawn: skin colour where the faces are.
    const drv::Image image = drv::CaptureClient(about);
    auto skin = [&](int left, int top) {
        int count = 0;
        for (int y = top; y < top + 104; ++y) {
            for (int x = left; x < left + 72; ++x) {
                const COLORREF p = image.At(x, y);
                count += GetRValue(p) > 220 && GetGValue(p) > 180 && GetGValue(p) < 225 &&
                                 GetBValue(p) > 140 && GetBValue(p) < 190
                             ? 1
                             : 0;
            }
        }
        return count;
    };
    EXPECT_GT(skin(16, 72), 300);
    EXPECT_GT(skin(16, 256), 300);
    drv::Screenshot(about, drv::ShotPath("setup_about"));

    // The addresses are links: anywhere on their text the pointer leaves the
    // arrow for the link's cursor (the hand), and a click of the real mouse
    // there asks the mail program for a new message and leaves the dialog
    // open. The "E-mail:" labels reach over the addresses' first letters
    // and must not take the pointer.
    HWND label = StaticWithText(about, "E-mail:");
    drv::MovePointer(label, POINT{2, 2});
    drv::Sync(about);
    Sleep(300);
    const HCURSOR arrow = drv::PointerCursor();  // what a plain label shows
    ASSERT_NE(arrow, nullptr);
    MailProgram mail;
    HCURSOR linkCursor = nullptr;
    for (const char* address : {"ip@example.org", "mo@example.org"}) {
        HWND link = StaticWithText(about, address);
        RECT area{};
        GetClientRect(link, &area);
        for (const LONG x : {3L, area.right / 2}) {
            SCOPED_TRACE(std::string(address) + " at " + std::to_string(x));
            const POINT point{x, area.bottom / 2};
            drv::MovePointer(link, point);
            EXPECT_TRUE(PointerComesToShow(linkCursor, arrow));
            linkCursor = drv::PointerCursor();  // one cursor for every link
            drv::MouseClick(link, point);
            EXPECT_EQ(mail.NextRequest(),
                      std::optional(std::vector<std::string>{std::string("mailto:") + address}));
            EXPECT_TRUE(drv::IsVisible(about));
        }
    }

    drv::KeyToFocus(about, VK_ESCAPE);
    drv::WaitWindowGone(process.Id(), "TForm3");
    EXPECT_TRUE(drv::IsEnabled(w.form));

    drv::KeyToFocus(w.form, VK_F1);
    about = Shown(process.Id(), "TForm3");
    drv::KeyToFocus(about, VK_RETURN);
    drv::WaitWindowGone(process.Id(), "TForm3");

    HWND authors = nullptr;
    for (HWND child : drv::Children(w.form)) {
        if (drv::Text(child) == std::string("Сведения об авторах [F1]")) {
            authors = child;
        }
    }
    ASSERT_NE(authors, nullptr);
    drv::Click(authors);
    about = Shown(process.Id(), "TForm3");
    drv::Click(drv::FindButton(about, std::string("ОК")));
    drv::WaitWindowGone(process.Id(), "TForm3");

    // The program goes on; Esc then closes the main window.
    EXPECT_TRUE(process.Running());
    drv::Key(w.form, VK_ESCAPE);
    EXPECT_TRUE(process.WaitExit().has_value());
}

}  // namespace
}  // namespace zirk::setup_ui
