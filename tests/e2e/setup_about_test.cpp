// The setup's about dialog, driven from outside: opened by F1 and by its
// button, closed by Esc, Enter and OK, its texts, portraits and e-mail
// labels.
#include <gtest/gtest.h>

#include "setup_ui_support.h"

namespace zirk::setup_ui {
namespace {

HWND StaticWithText(HWND dialog, const std::string& text) {
    HWND found = drv::FindChild(dialog, "Static", text);
    if (found == nullptr) {
        throw drv::DriverError("no text " + Cp1251ToUtf8(text));
    }
    return found;
}

TEST(SetupAbout, OpensOnF1AndItsButtonAndClosesOnEscEnterAndOk) {
    SetupFixture fixture;
    drv::Process process = fixture.Start();
    const MainWindow w = MainWindow::Find(process.Id());

    drv::KeyToFocus(w.form, VK_F1);
    HWND about = Shown(process.Id(), "TForm3");
    EXPECT_EQ(drv::Text(about), Ru("Сведения об авторах"));
    const RECT client = drv::ClientScreenRect(about);
    EXPECT_EQ(client.right - client.left, 417);
    EXPECT_EQ(client.bottom - client.top, 409);
    // The main window waits while the dialog is up.
    EXPECT_FALSE(drv::IsEnabled(w.form));

    for (const char* text : {"Автор учебной системы программирования", "Zirk Studio",
                             "Автор электронного задачника", "Exerlo"}) {
        StaticWithText(about, Ru(text));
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
    EXPECT_NE(drv::FindButton(about, Ru("ОК")), nullptr);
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

    // A click on an address asks the shell for a new message and leaves
    // the dialog open.
    HWND mail = StaticWithText(about, "ip@example.org");
    PostMessageW(mail, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(mail, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    drv::Sync(about);
    Sleep(300);
    EXPECT_TRUE(drv::IsVisible(about));

    drv::KeyToFocus(about, VK_ESCAPE);
    drv::WaitWindowGone(process.Id(), "TForm3");
    EXPECT_TRUE(drv::IsEnabled(w.form));

    drv::KeyToFocus(w.form, VK_F1);
    about = Shown(process.Id(), "TForm3");
    drv::KeyToFocus(about, VK_RETURN);
    drv::WaitWindowGone(process.Id(), "TForm3");

    HWND authors = nullptr;
    for (HWND child : drv::Children(w.form)) {
        if (drv::Text(child) == Ru("Сведения об авторах [F1]")) {
            authors = child;
        }
    }
    ASSERT_NE(authors, nullptr);
    drv::Click(authors);
    about = Shown(process.Id(), "TForm3");
    drv::Click(drv::FindButton(about, Ru("ОК")));
    drv::WaitWindowGone(process.Id(), "TForm3");

    // The program goes on; Esc then closes the main window.
    EXPECT_TRUE(process.Running());
    drv::Key(w.form, VK_ESCAPE);
    EXPECT_TRUE(process.WaitExit().has_value());
}

}  // namespace
}  // namespace zirk::setup_ui
