// The application object: owns the forms, runs the message loop on the one
// GUI thread, and holds the window that stands for the program in the task
// bar (captioned with the application's title; the forms are owned by it).
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "common/win32.h"

namespace zirk {

class Form;

class Application {
public:
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Creates a form owned by the application and builds its window (its
    // FormCreate runs here). The first form created is the main form:
    // closing it ends the program.
    template <class T>
    T& CreateForm() {
        static_assert(std::is_base_of_v<Form, T>);
        auto form = std::make_unique<T>();
        T& result = *form;
        Adopt(std::move(form));
        return result;
    }
    template <class T>
    T* FindForm() const {
        for (const auto& form : forms_) {
            if (auto* found = dynamic_cast<T*>(form.get())) {
                return found;
            }
        }
        return nullptr;
    }
    Form* MainForm() const { return mainForm_; }
    // Destroys the forms the application owns, the last created first.
    void DestroyForms();

    // Shows the main form (unless Terminate came first, or an unattended
    // run asked for no window) and dispatches messages until Terminate.
    void Run();
    void SetShowMainForm(bool show) { showMainForm_ = show; }
    // Handles every message waiting now, then returns (long work calls it
    // to keep the windows alive).
    void ProcessMessages();
    // Waits for one message and handles it (the loops of modal windows).
    void HandleMessage();
    // Ends Run and every modal loop.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // What the process returns when it ends (0 unless a mode says otherwise).
    void SetExitCode(int code) { exitCode_ = code; }
    int ExitCode() const { return exitCode_; }

    // Minimising the application hides all its forms behind its task-bar button.
    void Minimize();
    void Restore();
    bool Minimized() const;

    const std::string& Title() const { return title_; }
    void SetTitle(std::string_view title);
    // The task-bar window; forms are owned by it.
    HWND Handle() const { return handle_; }
    HINSTANCE Instance() const { return instance_; }
    HICON Icon() const { return icon_; }

    // The default error handler: the exception's text in an error message
    // box; the program goes on. Never throws.
    void ShowException(std::exception_ptr error) noexcept;

    // The form whose window is window, or nullptr.
    Form* FormOf(HWND window) const;
    // For Form: live windows of forms, owned here or not.
    void RegisterWindow(HWND window, Form* form);
    void UnregisterWindow(HWND window);

private:
    friend Application& App();
    Application();
    ~Application();
    void Adopt(std::unique_ptr<Form> form);
    void Dispatch(MSG& message);
    // Keyboard handling before the focused control: key preview, Enter and
    // Esc for the default and cancel buttons, Tab between controls.
    bool PreTranslate(MSG& message);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam,
                                       LPARAM lParam) noexcept;

    HINSTANCE instance_ = nullptr;
    HWND handle_ = nullptr;
    HWND focus_ = nullptr;  // the focus after the last message, to see it move
    HICON icon_ = nullptr;
    std::string title_;
    bool terminated_ = false;
    bool showMainForm_ = true;
    int exitCode_ = 0;
    std::vector<std::unique_ptr<Form>> forms_;
    Form* mainForm_ = nullptr;
    std::unordered_map<HWND, Form*> windows_;
};

// The one application object, created on first use.
Application& App();

// Runs an event handler: an exception that leaves it goes to the default
// error handler. Every event of the framework is fired through here.
template <class F>
void Guarded(F&& handler) noexcept {
    try {
        handler();
    } catch (...) {
        App().ShowException(std::current_exception());
    }
}

// The same for a message a window procedure answers: 0 when the handler
// throws.
template <class F>
LRESULT GuardedMessage(F&& handler) noexcept {
    try {
        return handler();
    } catch (...) {
        App().ShowException(std::current_exception());
        return 0;
    }
}

}  // namespace zirk
