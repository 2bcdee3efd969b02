// Pages and groups: a page control whose tabs are never drawn (the program
// alone switches pages), its tab sheets, and a group box that frames the
// controls placed in it.
//
// Rows: the page control first, then each sheet with the page control as
// parent, then the sheet's controls with the sheet as parent. The page
// control places its sheets itself; their rows need no place.
#pragma once

#include <functional>
#include <vector>

#include "ui/control.h"

namespace zirk {

class TabSheet;

class PageControl : public CustomControl {
public:
    PageControl(Form& owner, const char* name);

    // The sheets in table order.
    std::vector<TabSheet*> Pages() const;
    TabSheet* ActivePage() const { return active_; }
    // Shows sheet and hides the one shown before.
    void SetActivePage(TabSheet& sheet);

    // The sheets' area inside the frame: the place a tab row would take
    // stays blank above it.
    static constexpr int kFrame = 4;
    static constexpr int kTabRow = 20;

protected:
    void Build(const ControlRow& row, HWND parent) override;
    Answer Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc) override;

private:
    friend class TabSheet;
    void PlaceSheet(TabSheet& sheet) const;
    TabSheet* active_ = nullptr;
};

// A page of a PageControl. Its caption is the page's title (never drawn as
// a tab). OnEnter and OnExit run when the keyboard focus moves into the
// sheet from elsewhere in the form, or out of it to another control of the
// form; a focus that leaves for another window and comes back is no move.
class TabSheet : public CustomControl {
public:
    TabSheet(Form& owner, const char* name);
    ~TabSheet() override;

    PageControl* Pages() const;
    // Whether the page has a tab; kept for the program's rules only, since
    // no tab is ever drawn.
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool visible) { tabVisible_ = visible; }
    // Whether a window is this sheet or lies inside it.
    bool Contains(HWND window) const;

    std::function<void()> OnEnter;
    std::function<void()> OnExit;

    // Watches the focus of the windows inside the sheet (for OnEnter/OnExit).
    static LRESULT CALLBACK WatchFocus(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR data) noexcept;

protected:
    void Build(const ControlRow& row, HWND parent) override;
    Answer Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class PageControl;
    void StopWatching() noexcept;
    void FocusArrived();
    void FocusLeft(HWND next);
    bool tabVisible_ = true;
    bool focusInside_ = false;
};

// An etched frame with its caption on the upper edge; controls whose row
// names it as parent sit in it.
class GroupBox : public CustomControl {
public:
    GroupBox(Form& owner, const char* name);

protected:
    void Build(const ControlRow& row, HWND parent) override;
    void Paint(HDC dc) override;
};

namespace kind {
inline constexpr ControlKind PageControl{"PageControl", &MakeControl<zirk::PageControl>};
inline constexpr ControlKind TabSheet{"TabSheet", &MakeControl<zirk::TabSheet>};
inline constexpr ControlKind GroupBox{"GroupBox", &MakeControl<zirk::GroupBox>};
}  // namespace kind

}  // namespace zirk
