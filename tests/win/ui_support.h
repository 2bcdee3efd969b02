// Helpers for the window-framework tests: they drive our own windows in the
// test's process, the way a user would, by posting messages and running the
// framework's loop.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "common/win32.h"
#include "core/text.h"
#include "ui/application.h"

namespace zirk::test {

// Runs the framework's loop until done() or the time is up; true when done.
inline bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        App().ProcessMessages();
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

inline void Pump(int milliseconds) {
    PumpUntil([] { return false; }, milliseconds);
}

inline std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// The font a control draws with, as the control gives it.
inline LOGFONTW FontOf(HWND window) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof(font),
               &font);
    return font;
}

inline std::string TextOf(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
}

struct ThreadWindowSearch {
    std::wstring className;
    std::vector<HWND> found;
};

inline BOOL CALLBACK CollectThreadWindow(HWND window, LPARAM data) noexcept {
    auto* search = reinterpret_cast<ThreadWindowSearch*>(data);
    try {
        if (IsWindowVisible(window) && ClassOf(window) == search->className) {
            search->found.push_back(window);
        }
    } catch (...) {
        return FALSE;
    }
    return TRUE;
}

// Visible top-level windows of this thread with that class.
inline std::vector<HWND> ThreadWindows(const std::wstring& className) {
    ThreadWindowSearch search{className, {}};
    EnumThreadWindows(GetCurrentThreadId(), &CollectThreadWindow,
                      reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Child windows of a window, in creation (tab) order, optionally one class only.
inline std::vector<HWND> Children(HWND parent, const std::wstring& className = {}) {
    std::vector<HWND> found;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (className.empty() || ClassOf(child) == className) {
            found.push_back(child);
        }
    }
    return found;
}

// Calls action once with the first visible window of className that this
// thread shows, from inside whatever loop is running (a modal one included),
// as soon as the keyboard focus is inside that window: a key posted to the
// focus before then goes elsewhere or nowhere, and the modal loop would wait
// for it for ever. A test program is not started by a user: under Wine its
// first window may come up inactive (the activation asked for while the
// window was being shown is not honoured), so meanwhile the window is
// brought to the front, as the user's click would. A window that has not
// taken the focus within the deadline fails the test, and the action runs
// all the same.
class WhenShown {
public:
    WhenShown(std::wstring className, std::function<void(HWND)> action, int focusDeadlineMs = 5000)
        : className_(std::move(className)),
          action_(std::move(action)),
          focusDeadline_(std::chrono::milliseconds(focusDeadlineMs)) {
        active_.push_back(this);
        timer_ = SetTimer(nullptr, 0, 15, &WhenShown::Tick);
    }
    ~WhenShown() {
        KillTimer(nullptr, timer_);
        std::erase(active_, this);
    }
    WhenShown(const WhenShown&) = delete;
    WhenShown& operator=(const WhenShown&) = delete;
    bool Done() const { return done_; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD) noexcept {
        WhenShown* self = nullptr;
        for (WhenShown* candidate : active_) {
            if (candidate->timer_ == timer) {
                self = candidate;
            }
        }
        if (self == nullptr || self->done_ || self->busy_) {
            return;
        }
        try {
            const auto windows = ThreadWindows(self->className_);
            if (windows.empty()) {
                return;
            }
            HWND window = windows.front();
            const auto now = std::chrono::steady_clock::now();
            if (self->seen_ != window) {
                self->seen_ = window;
                self->seenAt_ = now;
            }
            HWND focus = GetFocus();
            const bool focused = focus != nullptr && (focus == window || IsChild(window, focus));
            if (!focused) {
                if (now - self->seenAt_ < self->focusDeadline_) {
                    SetForegroundWindow(window);
                    return;
                }
                ADD_FAILURE() << "the window " << Narrow(self->className_)
                              << " never took the keyboard focus";
            }
            self->busy_ = true;
            self->done_ = true;
            self->action_(window);
        } catch (...) {
        }
        self->busy_ = false;
    }

    static inline std::vector<WhenShown*> active_;
    std::wstring className_;
    std::function<void(HWND)> action_;
    std::chrono::steady_clock::duration focusDeadline_;
    HWND seen_ = nullptr;
    std::chrono::steady_clock::time_point seenAt_;
    UINT_PTR timer_ = 0;
    bool done_ = false;
    bool busy_ = false;
};

inline void PostKey(HWND window, WPARAM key) {
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

}  // namespace zirk::test
