/*
 * Owns the program's forms, maps window handles to them and pumps the thread's messages until
 * terminated_ is set. Run and ProcessMessages both hand messages to Dispatch, which lets
 * PreTranslate offer keys to the form first, passes on what was not consumed, and then reports a
 * change of focus. A window of the application's own carries the task-bar button, and its
 * procedure turns minimize, restore, close and activation into acts on the forms. Forms are
 * adopted before Run, since the first one becomes the main form that Run shows.
 */
#include "ui/application.h"

#include <commctrl.h>

#include <algorithm>

#include "common/files.h"
#include "core/paths.h"
#include "core/text.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/message_dialog.h"

namespace zirk {

namespace {

constexpr wchar_t kApplicationClass[] = L"TApplication";

// Set first thing in the constructor: the task-bar window's procedure runs
// while App() is still constructing the object.
Application* constructed = nullptr;

unsigned CurrentShift() {
    unsigned shift = 0;
    // The high bit of GetKeyState marks a held key, which makes the result negative. The state
    // belongs to the message being handled, not to the keyboard at this instant.
    if (GetKeyState(VK_SHIFT) < 0) {
        shift |= kShift;
    }
    if (GetKeyState(VK_MENU) < 0) {
        shift |= kAlt;
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        shift |= kCtrl;
    }
    return shift;
}

// The character of a WM_CHAR code for a form's key preview: the forms look
// only at control characters (Esc), so other letters go on unclaimed.
char CharOf(WPARAM code) {
    // '\0' stands for "no character to preview": Esc (0x1B) passes, while 0xE9 gives '\0'.
    return code < 0x80 ? static_cast<char>(code) : '\0';
}

}  // namespace

Application& App() {
    // Built on the first call, so the application window exists as soon as anyone has asked for
    // App().
    static Application application;
    return application;
}

Application::Application() {
    constructed = this;
    instance_ = GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    icon_ = LoadIconW(instance_, MAKEINTRESOURCEW(1));
    // Without an icon resource numbered 1 the system's standard icon is used.
    if (icon_ == nullptr) {
        icon_ = LoadIconW(nullptr, IDI_APPLICATION);
    }

    // The title is the program's file name until a window sets it.
    title_ = ReplaceExtension(FileNameOf(GetModuleFilePath()), "");

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &Application::WindowProc;
    windowClass.hInstance = instance_;
    windowClass.hIcon = icon_;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kApplicationClass;
    // The class must be registered before the window is created, and creating it already sends
    // messages to WindowProc.
    RegisterClassExW(&windowClass);
    // A window of no size that only carries the task-bar button and the title.
    handle_ = CreateWindowExW(0, kApplicationClass, Wide(title_).c_str(),
                              WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                              GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2,
                              0, 0, nullptr, nullptr, instance_, nullptr);
}

Application::~Application() {
    // Does nothing if the forms were already destroyed, as at the normal end of the program.
    DestroyForms();
    if (handle_ != nullptr) {
        DestroyWindow(handle_);
    }
}

void Application::Adopt(std::unique_ptr<Form> form) {
    Form& created = *form;
    forms_.push_back(std::move(form));
    // Set before Create, so code that runs during the creation already finds the main form. The
    // reference stays valid because moving the unique_ptr does not move the form.
    if (mainForm_ == nullptr) {
        mainForm_ = &created;
    }
    created.Create();
}

void Application::DestroyForms() {
    // Newest first, so the main form, adopted first, goes last.
    while (!forms_.empty()) {
        forms_.pop_back();
    }
    mainForm_ = nullptr;
}

void Application::RegisterWindow(HWND window, Form* form) {
    windows_[window] = form;
}

void Application::UnregisterWindow(HWND window) {
    windows_.erase(window);
}

Form* Application::FormOf(HWND window) const {
    const auto found = windows_.find(window);
    // An unknown or null handle gives nullptr, which callers use to tell foreign windows from
    // forms.
    return found != windows_.end() ? found->second : nullptr;
}

void Application::Run() {
    if (!terminated_ && mainForm_ != nullptr && showMainForm_) {
        if (handle_ != nullptr) {
            // Shown without activation, so the task-bar button appears but the main form gets the
            // focus.
            ShowWindow(handle_, SW_SHOWNOACTIVATE);
        }
        mainForm_->Show();
    }
    // If Terminate was called before Run, nothing is shown and the loop is never entered.
    while (!terminated_) {
        HandleMessage();
    }
}

void Application::HandleMessage() {
    MSG message;
    const BOOL result = GetMessageW(&message, nullptr, 0, 0);
    // GetMessageW returns 0 for WM_QUIT and -1 on an error. Both end the loop; a plain truth test
    // would take -1 for a message and dispatch an unfilled structure.
    if (result == 0 || result == -1) {
        terminated_ = true;
        return;
    }
    Dispatch(message);
}

void Application::ProcessMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // PeekMessageW has removed WM_QUIT from the queue, so the flag must carry the request
            // to end back to the loop in Run.
            terminated_ = true;
            return;
        }
        Dispatch(message);
    }
}

void Application::Dispatch(MSG& message) {
    if (!PreTranslate(message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // Checked after every message, consumed ones too, because any handler may have moved the
    // focus. Comparing with focus_ reports each move once; a move to a window outside the forms is
    // remembered but reported to nobody.
    HWND focus = GetFocus();
    if (focus != focus_) {
        focus_ = focus;
        if (Form* form = FormOf(GetAncestor(focus, GA_ROOT))) {
            form->FocusMoved(focus);
        }
    }
}

void Application::Terminate() {
    if (!terminated_) {
        terminated_ = true;
        // The flag alone would not wake a GetMessageW that is waiting; the quit message does.
        // Testing the flag first keeps it to one post.
        PostQuitMessage(0);
    }
}

// True means the message is used up and Dispatch must not deliver it; false lets it take the
// normal way.
bool Application::PreTranslate(MSG& message) {
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) {
        return false;
    }
    HWND root = GetAncestor(message.hwnd, GA_ROOT);
    Form* form = FormOf(root);
    if (form == nullptr) {
        return false;
    }
    // The form sees keys before its controls if it asks to, and also when the key is addressed to
    // the form's own window.
    const bool preview = form->KeyPreview() || message.hwnd == root;
    switch (message.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            auto key = static_cast<unsigned short>(message.wParam);
            if (preview) {
                const unsigned shift = CurrentShift();
                // The handler can change key: 0 swallows the keystroke, and another value replaces
                // it for everything that follows.
                Guarded([&] { form->FormKeyDown(key, shift); });
                if (key == 0) {
                    return true;
                }
                message.wParam = key;
                // The handler may have closed or destroyed the window.
                if (!IsWindow(message.hwnd) || FormOf(root) != form) {
                    return true;
                }
            }
            // Alt combinations stop here and go on to TranslateMessage, which can turn them into
            // the WM_SYSCHAR handled below.
            if (message.message != WM_KEYDOWN) {
                return false;
            }
            if (key == VK_RETURN || key == VK_ESCAPE) {
                // With Alt or Ctrl held, Enter and Esc do not press a form's button.
                if (GetKeyState(VK_MENU) < 0 || GetKeyState(VK_CONTROL) < 0) {
                    return false;
                }
                // The control is asked first whether it wants the key. A multi-line edit does, so
                // Enter starts a new line there instead of pressing the default button.
                const LRESULT code = SendMessageW(message.hwnd, WM_GETDLGCODE, key,
                                                  reinterpret_cast<LPARAM>(&message));
                if ((code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) != 0) {
                    return false;
                }
                if (key == VK_RETURN) {
                    // Enter presses the button that has the focus in preference to the default
                    // one. For any other control the cast gives nullptr and the default button is
                    // tried.
                    auto* focused = dynamic_cast<Button*>(Control::FromHandle(message.hwnd));
                    if (focused != nullptr && focused->Enabled()) {
                        focused->Click();
                        return true;
                    }
                    Button* button = form->DefaultButton();
                    if (button != nullptr && button->Visible() && button->Enabled()) {
                        button->Click();
                        return true;
                    }
                } else {
                    Button* button = form->CancelButton();
                    if (button != nullptr && button->Visible() && button->Enabled()) {
                        button->Click();
                        return true;
                    }
                }
                // Unclaimed, the key goes on and becomes a character the
                // form's key preview sees.
                return false;
            }
            if (key == VK_TAB || key == VK_LEFT || key == VK_RIGHT || key == VK_UP ||
                key == VK_DOWN) {
                // IsDialogMessageW moves the focus between controls. When it returns TRUE it has
                // also dispatched the message itself, so it must not be dispatched again.
                return IsDialogMessageW(root, &message) != FALSE;
            }
            return false;
        }
        case WM_CHAR: {
            if (!preview) {
                return false;
            }
            char key = CharOf(message.wParam);
            if (key == '\0') {
                return false;
            }
            // The handler claims the character by setting key to '\0'. Unlike a key code above,
            // any other change is not copied back into the message.
            Guarded([&] { form->FormKeyPress(key); });
            return key == '\0';
        }
        case WM_SYSCHAR:
            // Alt + the underlined letter of a control.
            return IsDialogMessageW(root, &message) != FALSE;
        default:
            return false;
    }
}

void Application::Minimize() {
    if (handle_ == nullptr) {
        return;
    }
    // Hides the windows owned by the application window first, so that they do not stay on the
    // screen without it.
    ShowOwnedPopups(handle_, FALSE);
    ShowWindow(handle_, SW_MINIMIZE);
}

void Application::Restore() {
    if (handle_ == nullptr) {
        return;
    }
    ShowWindow(handle_, SW_RESTORE);
    // Shows only windows hidden by the earlier ShowOwnedPopups call, so a form the program itself
    // had hidden stays hidden.
    ShowOwnedPopups(handle_, TRUE);
}

bool Application::Minimized() const {
    return handle_ != nullptr && IsIconic(handle_) != FALSE;
}

void Application::SetTitle(std::string_view title) {
    // Kept even without a window.
    title_ = std::string(title);
    if (handle_ != nullptr) {
        SetWindowTextW(handle_, Wide(title_).c_str());
    }
}

void Application::ShowException(std::exception_ptr error) noexcept {
    try {
        std::string text;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& exception) {
            text = exception.what();
        } catch (...) {
            text = std::string("Неизвестная ошибка");
        }
        // As users of this program have always seen: a sentence ends with a point.
        if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
            // Only codes above '.' (0x2E) get the point: letters, digits and '?' (0x3F) do, '!'
            // (0x21) and ')' (0x29) do not. The cast matters where char is signed, since bytes
            // from 0x80 up would otherwise compare as negative.
            text += '.';
        }
        // Inside the outer try because an exception leaving a noexcept function would end the
        // program.
        MessageDlg(text, mtError, mbOK);
    } catch (...) {
        // Nothing more can be told: the program goes on.
    }
}

LRESULT CALLBACK Application::WindowProc(HWND window, UINT message, WPARAM wParam,
                                         LPARAM lParam) noexcept {
    try {
        if (constructed == nullptr) {
            return DefWindowProcW(window, message, wParam, lParam);
        }
        Application& app = *constructed;
        switch (message) {
            case WM_SYSCOMMAND:
                // Windows uses the low four bits of the command internally, so they are masked
                // off: 0xF022 still matches SC_MINIMIZE (0xF020).
                switch (wParam & 0xFFF0) {
                    case SC_MINIMIZE:
                        app.Minimize();
                        // Returning 0 keeps DefWindowProcW from minimizing the window a second
                        // time.
                        return 0;
                    case SC_RESTORE:
                        app.Restore();
                        return 0;
                    case SC_CLOSE:
                        if (app.mainForm_ != nullptr) {
                            app.mainForm_->Close();
                        }
                        return 0;
                    default:
                        break;
                }
                break;
            case WM_CLOSE:
                if (app.mainForm_ != nullptr) {
                    app.mainForm_->Close();
                }
                // Closing is left to the main form; the default handling would destroy the
                // application window at once.
                return 0;
            case WM_ACTIVATE:
                // The task-bar button was chosen: hand the activation to the
                // form the user sees (a modal one if there is one).
                if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) {
                    // GetLastActivePopup returns the window itself when it has no popup, hence the
                    // comparison below. A form disabled by a modal one is not activated.
                    HWND target = GetLastActivePopup(window);
                    if (target != nullptr && target != window && IsWindowVisible(target) &&
                        IsWindowEnabled(target)) {
                        SetActiveWindow(target);
                        return 0;
                    }
                }
                break;
            default:
                break;
        }
    } catch (...) {
        // Nothing here throws; the catch keeps the promise of noexcept.
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace zirk
