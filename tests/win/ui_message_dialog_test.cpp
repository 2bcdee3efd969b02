// Message boxes: titles, symbols, buttons and their order, the default
// button on Enter, the answer to Esc and to the close box, text with line
// breaks; each box is found and answered as a user would.
#include <gtest/gtest.h>

#include <algorithm>

#include "ui/message_dialog.h"
#include "ui_support.h"

namespace zirk {
namespace {

using test::Children;
using test::ClassOf;
using test::TextOf;
using test::WhenShown;

// Each test drives MessageDlg with a real window and checks what it shows and what it returns. The
// call does not return until the box is answered, so a WhenShown responder is set up first; its
// timer fires inside the modal loop, and the action reads the box and posts the answer. Ask packs
// that sequence for the table-driven tests, with Inspect copying the box's state into a Shown
// while the window still exists. The last two tests write their own responder because they need
// the live window for measuring or for looking at another one.
struct Shown {
    std::string title;
    std::string text;
    std::vector<std::string> buttons;  // left to right
    std::string defaultButton;         // BS_DEFPUSHBUTTON
    std::string focused;
    HICON icon = nullptr;
    bool modal = false;
};

// Has to run while the box is open and on the thread that owns it, since GetFocus reports only the
// calling thread's focus. A field whose control is not found keeps its empty value, and with
// several text statics the last one wins.
Shown Inspect(HWND box) {
    Shown shown;
    shown.title = TextOf(box);
    auto buttons = Children(box, L"Button");
    // Children returns creation order, which need not be the order on screen. Sorting by the left
    // edge gives the order a user reads, as long as the buttons stand in one row.
    std::sort(buttons.begin(), buttons.end(), [](HWND a, HWND b) {
        RECT ra;
        RECT rb;
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        return ra.left < rb.left;
    });
    for (HWND button : buttons) {
        shown.buttons.push_back(TextOf(button));
        // The low four bits of a button's style hold its kind, so the mask drops the window flags
        // first: 0x50010001 (child, visible, tab stop) leaves 1, which is BS_DEFPUSHBUTTON.
        if ((GetWindowLongPtrW(button, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON) {
            shown.defaultButton = TextOf(button);
        }
        if (GetFocus() == button) {
            shown.focused = TextOf(button);
        }
    }
    for (HWND child : Children(box, L"Static")) {
        if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            shown.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        } else {
            shown.text = TextOf(child);
        }
    }
    return shown;
}

enum class Answer { Enter, Escape, CloseBox, Click };

// Shows a box, inspects it and answers it.
ModalResult Ask(const std::string& text, MsgDlgType type, unsigned buttons, Answer answer,
                Shown* shown = nullptr, const std::string& click = {}) {
    // Must exist before MessageDlg is called, as nothing after that call runs until the box has
    // closed. The lambda can capture by reference because the responder dies with this function.
    WhenShown responder(L"TMessageForm", [&](HWND box) {
        if (shown != nullptr) {
            *shown = Inspect(box);
        }
        switch (answer) {
            case Answer::Enter:
                // The key is posted, not sent, so the modal loop takes it from the queue and can
                // treat it as a dialog key; a sent message would go straight to the control's
                // window procedure.
                test::PostKey(GetFocus(), VK_RETURN);
                break;
            case Answer::Escape:
                test::PostKey(GetFocus(), VK_ESCAPE);
                break;
            case Answer::CloseBox:
                PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
                break;
            case Answer::Click:
                // The action runs once, so a caption that no button carries posts nothing and
                // leaves the box waiting.
                for (HWND button : Children(box, L"Button")) {
                    if (TextOf(button) == click) {
                        PostMessageW(button, BM_CLICK, 0, 0);
                    }
                }
                break;
        }
    });
    const ModalResult result = MessageDlg(text, type, buttons);
    // False when MessageDlg came back without the responder ever seeing a box of that class.
    EXPECT_TRUE(responder.Done());
    return result;
}

TEST(MessageDialog, TitleAndSymbolOfEachKind) {
    const struct {
        MsgDlgType type;
        const char* title;
        LPCWSTR icon;
    } kinds[] = {
        {mtWarning, "Предупреждение", IDI_WARNING},
        {mtError, "Ошибка", IDI_ERROR},
        {mtInformation, "Информация", IDI_INFORMATION},
        {mtConfirmation, "Подтверждение", IDI_QUESTION},
    };
    for (const auto& kind : kinds) {
        Shown shown;
        EXPECT_EQ(Ask(std::string("Текст"), kind.type, mbOK, Answer::Enter, &shown),
                  ModalResult::OK);
        EXPECT_EQ(shown.title, std::string(kind.title));
        // Stock icons loaded with a null instance are shared, so each load gives the same handle
        // and comparing handles is enough. Shared icons are not destroyed by the caller.
        EXPECT_EQ(shown.icon, LoadIconW(nullptr, kind.icon)) << shown.title;
        EXPECT_EQ(shown.text, std::string("Текст"));
    }
}

TEST(MessageDialog, ButtonsDefaultAndEscapeOfEachSet) {
    // Flags joined with | carry no order, so the captions give the order the dialog itself
    // chooses: mbRetry | mbCancel shows "Отмена" before "Повтор". Esc gives Cancel if that button
    // is there, else No, else the default button's result, as with mbRetry | mbIgnore, where it is
    // Retry.
    const struct {
        unsigned buttons;
        std::vector<const char*> captions;
        const char* defaultCaption;
        ModalResult enter;
        ModalResult escape;
    } sets[] = {
        {mbOK, {"OK"}, "OK", ModalResult::OK, ModalResult::OK},
        {mbOK | mbCancel, {"OK", "Отмена"}, "OK", ModalResult::OK, ModalResult::Cancel},
        {mbYes | mbNo, {"Да", "Нет"}, "Да", ModalResult::Yes, ModalResult::No},
        {mbYes | mbNo | mbCancel,
         {"Да", "Нет", "Отмена"},
         "Да",
         ModalResult::Yes,
         ModalResult::Cancel},
        {mbRetry | mbIgnore, {"Повтор", "Далее"}, "Повтор", ModalResult::Retry, ModalResult::Retry},
        {mbRetry | mbCancel,
         {"Отмена", "Повтор"},
         "Повтор",
         ModalResult::Retry,
         ModalResult::Cancel},
        {mbIgnore | mbRetry | mbCancel | mbOK | mbNo | mbYes,
         {"Да", "Нет", "OK", "Отмена", "Повтор", "Далее"},
         "OK",
         ModalResult::OK,
         ModalResult::Cancel},
        // No button at all still leaves a way out.
        {0, {"OK"}, "OK", ModalResult::OK, ModalResult::OK},
    };
    for (const auto& set : sets) {
        std::vector<std::string> captions;
        for (const char* caption : set.captions) {
            captions.push_back(std::string(caption));
        }
        Shown shown;
        EXPECT_EQ(Ask("?", mtConfirmation, set.buttons, Answer::Enter, &shown), set.enter)
            << set.buttons;
        EXPECT_EQ(shown.buttons, captions) << set.buttons;
        EXPECT_EQ(shown.defaultButton, std::string(set.defaultCaption)) << set.buttons;
        EXPECT_EQ(shown.focused, std::string(set.defaultCaption)) << set.buttons;
        // Each answer closes its box, so Esc and the close box need a new one; both are expected
        // to give the same result.
        EXPECT_EQ(Ask("?", mtConfirmation, set.buttons, Answer::Escape), set.escape) << set.buttons;
        EXPECT_EQ(Ask("?", mtConfirmation, set.buttons, Answer::CloseBox), set.escape)
            << set.buttons;
    }
}

TEST(MessageDialog, EachButtonAnswersItself) {
    // With all six buttons present Enter gives OK and Esc gives Cancel, so a click on "Нет" that
    // returns No can only have come from that button.
    const unsigned all = mbYes | mbNo | mbOK | mbCancel | mbRetry | mbIgnore;
    const struct {
        const char* caption;
        ModalResult result;
    } buttons[] = {
        {"Да", ModalResult::Yes},       {"Нет", ModalResult::No},
        {"OK", ModalResult::OK},        {"Отмена", ModalResult::Cancel},
        {"Повтор", ModalResult::Retry}, {"Далее", ModalResult::Ignore},
    };
    for (const auto& button : buttons) {
        EXPECT_EQ(Ask("?", mtWarning, all, Answer::Click, nullptr, std::string(button.caption)),
                  button.result)
            << button.caption;
    }
}

TEST(MessageDialog, TextKeepsLineBreaksAndFitsInTheBox) {
    const std::string text = std::string(
        "Не найден файл setup.dat.\r\nВыполнить установку системы Zirk Studio невозможно.");
    WhenShown responder(L"TMessageForm", [&](HWND box) {
        Shown shown = Inspect(box);
        EXPECT_EQ(shown.text, text);
        HWND message = nullptr;
        for (HWND child : Children(box, L"Static")) {
            if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) {
                message = child;
            }
        }
        ASSERT_NE(message, nullptr);
        // Two lines: the static is at least two lines high, and it and the
        // buttons lie inside the client area.
        RECT client;
        GetClientRect(box, &client);
        RECT rect;
        GetWindowRect(message, &rect);
        // GetWindowRect answers in screen coordinates. Mapping the rectangle as two points moves
        // both corners into the box's client coordinates, where they can be compared with
        // GetClientRect.
        MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&rect), 2);
        HDC dc = GetDC(message);
        // A fresh DC holds the system font, so the static's own font is selected before measuring;
        // otherwise tmHeight would describe other text.
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(message, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        ReleaseDC(message, dc);
        EXPECT_GE(rect.bottom - rect.top, 2 * metrics.tmHeight);
        EXPECT_LE(rect.right, client.right);
        for (HWND button : Children(box, L"Button")) {
            RECT b;
            GetWindowRect(button, &b);
            MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&b), 2);
            EXPECT_GE(b.top, rect.bottom);
            EXPECT_LE(b.bottom, client.bottom);
        }
        PostMessageW(Children(box, L"Button").front(), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(MessageDlg(text, mtError, mbOK), ModalResult::OK);
    EXPECT_TRUE(responder.Done());
}

TEST(MessageDialog, DisablesTheOtherWindowsWhileOpen) {
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    bool disabledWhileOpen = false;
    WhenShown responder(L"TMessageForm", [&](HWND box) {
        disabledWhileOpen = IsWindowEnabled(other) == FALSE;
        // WM_CLOSE goes straight to the box here, without the system command; with OK as the only
        // button the result is still OK.
        PostMessageW(box, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(MessageDlg("?", mtInformation, mbOK), ModalResult::OK);
    EXPECT_TRUE(disabledWhileOpen);
    EXPECT_TRUE(IsWindowEnabled(other));
    EXPECT_TRUE(test::ThreadWindows(L"TMessageForm").empty());
    DestroyWindow(other);
}

}  // namespace
}  // namespace zirk
