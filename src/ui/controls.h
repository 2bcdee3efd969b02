// The common controls. Each kind is a class plus its ControlKind in
// namespace kind, which the layout tables name. To add a kind (page
// control, memo, ...): a new header and source in src/ui with a class
// derived from Control, its Build(), and its kind:: constant; nothing else
// changes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ui/control.h"

namespace zirk {

using Event = std::function<void()>;

// Text on the form. A real STATIC window, so its text can be read from
// outside. With kTransparent the parent shows through; with kAutoSize the
// size follows the text. OnClick comes only from a label made a link
// (kHandCursor).
class Label : public Control {
public:
    Label(Form& owner, const char* name);
    void SetCaption(std::string_view text) override;
    Event OnClick;

protected:
    Label(Form& owner, const char* name, const ControlKind& kind);
    void Build(const ControlRow& row, HWND parent) override;
    void Command(WORD code) override;
    void DpiChanged(const RECT& placed) override;
    void FitToText();
};

// A status line: like a label, with an optional sunken border; its text
// colour (red for a problem, black for a good state) is its state.
class StaticText : public Label {
public:
    StaticText(Form& owner, const char* name);
    bool Red() const { return FontColor() == color::Red; }
    void SetRed(bool red) { SetFontColor(red ? color::Red : color::Black); }

protected:
    void Build(const ControlRow& row, HWND parent) override;
};

class Edit : public Control {
public:
    Edit(Form& owner, const char* name);
    // Characters the user can type; 0 means no limit.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length);
    std::string Text() const { return Caption(); }
    void SetText(std::string_view text) { SetCaption(text); }
    void SelectAll();
    Event OnChange;

protected:
    void Build(const ControlRow& row, HWND parent) override;
    void Command(WORD code) override;
    HBRUSH CtlColor(HDC dc) override;

private:
    int maxLength_ = 0;
};

// A push button. kDefault: Enter clicks it; kCancel: Esc clicks it. A button
// with a modal result sets its form's ModalResult when clicked.
class Button : public Control {
public:
    Button(Form& owner, const char* name);
    void Click();
    bool IsDefault() const { return (flags_ & kDefault) != 0; }
    bool IsCancel() const { return (flags_ & kCancel) != 0; }
    void SetDefault(bool on);
    ModalResult GetModalResult() const { return modalResult_; }
    void SetModalResult(ModalResult result) { modalResult_ = result; }
    Event OnClick;

protected:
    void Build(const ControlRow& row, HWND parent) override;
    void Command(WORD code) override;

private:
    ModalResult modalResult_ = ModalResult::None;
};

// A flat button that never takes the focus: no border until the mouse is
// over it. BM_CLICK from outside clicks it like a push button.
class SpeedButton : public CustomControl {
public:
    SpeedButton(Form& owner, const char* name);
    void Click();
    void SetEnabled(bool enabled) override;
    Event OnClick;

protected:
    void Build(const ControlRow& row, HWND parent) override;
    Answer Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc) override;

private:
    bool hot_ = false;
    bool pressed_ = false;
};

// A line or frame: a box (default), an etched frame, a top or bottom line;
// lowered unless kRaised. Only its edges are part of the window, so it never
// covers what lies inside it.
class Bevel : public CustomControl {
public:
    Bevel(Form& owner, const char* name);

protected:
    void Build(const ControlRow& row, HWND parent) override;
    Answer Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc) override;

private:
    void ShapeRegion();
};

// A container with a raised edge (kLowered, kNoBevel) and a centred caption;
// controls whose row names it as parent sit in it.
class Panel : public CustomControl {
public:
    Panel(Form& owner, const char* name);

protected:
    void Build(const ControlRow& row, HWND parent) override;
    Answer Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc) override;
};

// A message timer of the form's window; OnTimer runs every Interval ms while
// it is enabled.
class Timer : public Control {
public:
    Timer(Form& owner, const char* name);
    ~Timer() override;
    bool Enabled() const override { return enabled_; }
    void SetEnabled(bool enabled) override;
    bool Visible() const override { return false; }
    void SetVisible(bool) override {}
    std::string Caption() const override { return {}; }
    void SetCaption(std::string_view) override {}
    int Interval() const { return interval_; }
    void SetInterval(int milliseconds);
    Event OnTimer;

protected:
    void Build(const ControlRow& row, HWND parent) override;
    void TimerTick() override;

private:
    void Restart();
    bool enabled_ = false;
    bool built_ = false;
    int interval_ = 1000;
};

// A system icon (IDI_WARNING ...) in a STATIC (32 x 32 at 96 dots per
// inch), drawn from the icon's image of that size; value is the IDI_ number.
class IconImage : public Control {
public:
    IconImage(Form& owner, const char* name);
    ~IconImage() override;

protected:
    void Build(const ControlRow& row, HWND parent) override;
    void DpiChanged(const RECT& placed) override;

private:
    void LoadForSize();
    int iconId_ = 0;
    HICON icon_ = nullptr;  // ours, unless it is the system's shared one
    bool shared_ = false;
};

namespace kind {
inline constexpr ControlKind Label{"Label", &MakeControl<zirk::Label>};
inline constexpr ControlKind StaticText{"StaticText", &MakeControl<zirk::StaticText>};
inline constexpr ControlKind Edit{"Edit", &MakeControl<zirk::Edit>};
inline constexpr ControlKind Button{"Button", &MakeControl<zirk::Button>};
inline constexpr ControlKind SpeedButton{"SpeedButton", &MakeControl<zirk::SpeedButton>};
inline constexpr ControlKind Bevel{"Bevel", &MakeControl<zirk::Bevel>};
inline constexpr ControlKind Panel{"Panel", &MakeControl<zirk::Panel>};
inline constexpr ControlKind Timer{"Timer", &MakeControl<zirk::Timer>};
inline constexpr ControlKind Icon{"Icon", &MakeControl<zirk::IconImage>};
}  // namespace kind

}  // namespace zirk
