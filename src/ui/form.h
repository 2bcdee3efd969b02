// A form: a top-level window whose class name is the form's name, built from
// its FormLayout. A window of the product derives from Form, declares the
// controls it uses as members, wires their events in its constructor and
// overrides the Form* hooks it needs:
//
//     class TForm4 : public Form {
//     public:
//         TForm4() : Form(kTForm4Layout) { Edit1.OnChange = [this] { Edit1Change(); }; }
//         Edit Edit1{*this, "Edit1"};
//         Button Button1{*this, "Button1"};  // OK
//     protected:
//         void FormCreate() override;
//     private:
//         void Edit1Change();
//     };
//
// Application::CreateForm<TForm4>() then builds the window (Create()).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/win32.h"
#include "core/dpi_scale.h"
#include "ui/control.h"
#include "ui/gdi.h"
#include "ui/layout.h"

namespace zirk {

class Button;

enum class CloseAction { None, Hide, Minimize };

enum ShiftState : unsigned {
    kShift = 1,
    kAlt = 2,
    kCtrl = 4,
};

class Form {
public:
    explicit Form(const FormLayout& layout);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Builds the window and its controls from the layout, then FormCreate.
    // Application::CreateForm calls it; a test may call it on its own form.
    void Create();

    const FormLayout& Layout() const { return layout_; }
    // The display density the window is laid out at (96 on a plain
    // display), and a length of the tables at that density. The layout is
    // scaled when the window is made and when it moves to a display of
    // another density; lengths the code adds itself go through Scale.
    int Dpi() const { return dpi_; }
    int Scale(int length) const { return ScaleToDpi(length, dpi_); }
    const std::string& Name() const { return name_; }
    HWND Handle() const { return handle_; }

    std::string Caption() const;
    void SetCaption(std::string_view text);

    // Window position and size on the screen; client size inside the border.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    int ClientWidth() const;
    int ClientHeight() const;
    void SetBounds(int left, int top, int width, int height);

    // FormShow runs before the window appears.
    void Show();
    void Hide();
    bool Visible() const;
    // Asks to close: a modal form ends its loop with Cancel; otherwise
    // FormCloseQuery decides, FormClose runs, and the form hides (the main
    // form ends the program).
    void Close();
    void Minimize();

    // Shows the form and runs a nested loop, with the other windows of the
    // program disabled, until ModalResult is set (a button with a modal
    // result, SetModalResult, Close) and FormCloseQuery agrees, or the
    // application terminates (Cancel).
    ModalResult ShowModal();
    bool Modal() const { return modal_; }
    ModalResult GetModalResult() const { return modalResult_; }
    void SetModalResult(ModalResult result) { modalResult_ = result; }

    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool on) { keyPreview_ = on; }

    // The control that has (or gets, when the form is activated) the focus.
    Control* ActiveControl() const;
    void SetActiveControl(Control& control);

    Control* FindControl(std::string_view name) const;
    // The control by name, as its kind; throws std::logic_error when absent
    // or of another kind.
    template <class T>
    T& ControlAs(std::string_view name) const {
        auto* found = dynamic_cast<T*>(FindControl(name));
        if (found == nullptr) {
            ThrowNoControl(name);
        }
        return *found;
    }
    const std::vector<Control*>& Controls() const { return controls_; }

    // The buttons Enter and Esc click (the enabled, visible ones first).
    Button* DefaultButton() const;
    Button* CancelButton() const;

    Color BackColor() const { return color_; }

    static Form* FromHandle(HWND window) noexcept;

    // Events, overridden by the product's windows. Each runs under the
    // default error handler.
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormActivate() {}
    virtual bool FormCloseQuery() { return true; }
    virtual void FormClose(CloseAction& /*action*/) {}
    // Key strokes reach these before the focused control when KeyPreview is
    // on; setting key to 0 stops the stroke there.
    virtual void FormKeyDown(unsigned short& /*key*/, unsigned /*shift*/) {}
    virtual void FormKeyPress(char& /*key*/) {}
    // After the window and its controls were scaled from oldDpi to Dpi().
    virtual void FormDpiChanged(int /*oldDpi*/) {}
    // Data another program sent the window (WM_COPYDATA): kind is its
    // dwData; true when the window took it.
    virtual bool FormCopyData(ULONG_PTR /*kind*/, std::string_view /*bytes*/) { return false; }

private:
    friend class Control;
    friend class Application;

    void Register(Control& control);
    void Unregister(Control& control) noexcept;
    [[noreturn]] void ThrowNoControl(std::string_view name) const;
    void RegisterWindowClass();
    void BuildControls();
    void AlignControls(Control* container);
    // Window size for the layout's client size at dpi.
    SIZE FrameSize(DWORD style, DWORD exStyle, int dpi) const;
    void ChangeDpi(int dpi, const RECT& suggested);
    // The program's icon in the caption and the task bar, drawn from its
    // image of the sizes for the window's density.
    void TakeIcons();
    void CloseModal();
    // The focused push button looks like the default one; elsewhere the
    // default button does, as Enter then clicks it.
    void FocusMoved(HWND focus);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam,
                                       LPARAM lParam) noexcept;

    FormLayout layout_;
    std::string name_;
    HWND handle_ = nullptr;
    int dpi_ = kDesignDpi;
    OwnedIcon bigIcon_;
    OwnedIcon smallIcon_;
    Color color_;
    bool keyPreview_ = false;
    bool modal_ = false;
    ModalResult modalResult_ = ModalResult::None;
    HWND focus_ = nullptr;                         // focus to restore on activation
    std::vector<Control*> controls_;               // in table order once built
    std::vector<std::unique_ptr<Control>> owned_;  // rows without a member
};

}  // namespace zirk
