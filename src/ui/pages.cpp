/*
 * Builds the page control, its sheets and the group box, and turns raw focus messages into a
 * sheet's OnEnter and OnExit. The page control keeps the active sheet in active_, which the first
 * sheet not marked hidden fills while it is built and SetActivePage changes later. Each sheet
 * subclasses the windows created inside it, and their focus messages reach FocusArrived and
 * FocusLeft, which share the focusInside_ flag. A sheet needs its page control's window first,
 * since Build places the sheet in that window's client area.
 */
#include "ui/pages.h"

#include <commctrl.h>

#include <stdexcept>

#include "ui/application.h"
#include "ui/form.h"
#include "ui/gdi.h"

namespace zirk {

namespace {

// Together with the procedure's address this id names the subclass, so setting and removing must
// use the same pair.
constexpr UINT_PTR kFocusWatch = 0x7A15;

// Returns TRUE so that the enumeration goes on. A window without the subclass is left unchanged.
BOOL CALLBACK RemoveFocusWatch(HWND child, LPARAM) noexcept {
    RemoveWindowSubclass(child, &TabSheet::WatchFocus, kFocusWatch);
    return TRUE;
}

}  // namespace

// --- PageControl

PageControl::PageControl(Form& owner, const char* name)
    : CustomControl(owner, name, kind::PageControl) {}

void PageControl::Build(const ControlRow& row, HWND parent) {
    CreateCustom(L"TPageControl", 0, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, row, parent);
}

// Filters the form's whole control list, so the order is the form's. The parent test drops sheets
// that belong to another page control.
std::vector<TabSheet*> PageControl::Pages() const {
    std::vector<TabSheet*> pages;
    for (Control* control : owner_.Controls()) {
        if (auto* sheet = dynamic_cast<TabSheet*>(control);
            sheet != nullptr && sheet->Parent() == this) {
            pages.push_back(sheet);
        }
    }
    return pages;
}

void PageControl::SetActivePage(TabSheet& sheet) {
    if (sheet.Parent() != this || active_ == &sheet) {
        return;
    }
    TabSheet* previous = active_;
    active_ = &sheet;
    // The sheet is placed and shown before the old one is hidden, so the area is not left without
    // a page. SW_SHOWNA shows it without activating it.
    PlaceSheet(sheet);
    ShowWindow(sheet.Handle(), SW_SHOWNA);
    if (previous != nullptr) {
        if (previous->Contains(GetFocus())) {
            // The keyboard must not stay on a page nobody sees.
            SendMessageW(owner_.Handle(), WM_NEXTDLGCTL, 0, FALSE);
        }
        ShowWindow(previous->Handle(), SW_HIDE);
    }
}

// With a client area of 400 by 300 and Scale leaving the numbers as they are, the sheet lands at
// 4, 24 and measures 392 by 272. In a control smaller than its frame the size stops at zero
// instead of going negative.
void PageControl::PlaceSheet(TabSheet& sheet) const {
    RECT rect;
    GetClientRect(handle_, &rect);
    const int frame = owner_.Scale(kFrame);
    const int tabRow = owner_.Scale(kTabRow);
    const int width = rect.right - 2 * frame;
    const int height = rect.bottom - tabRow - 2 * frame;
    MoveWindow(sheet.Handle(), frame, tabRow + frame, width > 0 ? width : 0,
               height > 0 ? height : 0, TRUE);
}

void PageControl::Paint(HDC dc) {
    RECT rect = FillBackground(handle_, dc, backColor_);
    rect.top += owner_.Scale(kTabRow);
    DrawEdge(dc, &rect, EDGE_RAISED, BF_RECT);
}

CustomControl::Answer PageControl::Message(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    if (message == WM_SIZE && handle_ != nullptr) {
        for (TabSheet* sheet : Pages()) {
            // A sheet can be listed before its own window exists.
            if (sheet->Handle() != nullptr) {
                PlaceSheet(*sheet);
            }
        }
        // The raised edge follows the size, so the whole area is repainted, not just the uncovered
        // strip.
        InvalidateRect(window, nullptr, TRUE);
    }
    return CustomControl::Message(window, message, wParam, lParam);
}

// --- TabSheet

TabSheet::TabSheet(Form& owner, const char* name) : CustomControl(owner, name, kind::TabSheet) {}

PageControl* TabSheet::Pages() const {
    return dynamic_cast<PageControl*>(parent_);
}

void TabSheet::Build(const ControlRow& row, HWND parent) {
    PageControl* pages = Pages();
    // Checked before any window is made, so a wrong row fails without leaving one behind.
    if (pages == nullptr) {
        throw std::logic_error(owner_.Name() + "." + name_ +
                               ": a sheet's parent is a page control");
    }
    CreateCustom(L"TTabSheet", 0, WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, row, parent);
    pages->PlaceSheet(*this);
    // Later sheets find active_ set and start hidden. A sheet marked kHidden does not take the
    // place even when it comes first.
    if (pages->active_ == nullptr && (row.flags & kHidden) == 0) {
        pages->active_ = this;
        ShowWindow(handle_, SW_SHOWNA);
    } else {
        ShowWindow(handle_, SW_HIDE);
    }
}

TabSheet::~TabSheet() {
    StopWatching();
}

void TabSheet::StopWatching() noexcept {
    // The object may go before its windows: nothing may call it after.
    if (handle_ != nullptr && IsWindow(handle_)) {
        // The enumeration covers nested children too, matching the windows that Message subclassed
        // at any depth. Each of them holds a bare pointer to this sheet.
        EnumChildWindows(handle_, &RemoveFocusWatch, 0);
    }
}

bool TabSheet::Contains(HWND window) const {
    return window != nullptr && handle_ != nullptr &&
           (window == handle_ || IsChild(handle_, window) != FALSE);
}

void TabSheet::FocusArrived() {
    // Moving from one control of the sheet to another arrives here again, and the flag keeps
    // OnEnter from running twice.
    if (!focusInside_) {
        focusInside_ = true;
        if (OnEnter) {
            Guarded(OnEnter);
        }
    }
}

void TabSheet::FocusLeft(HWND next) {
    // Another window taking the focus (a dialog, another program) is no
    // move inside the form: the focus comes back here.
    if (next == nullptr || GetAncestor(next, GA_ROOT) != GetAncestor(handle_, GA_ROOT) ||
        Contains(next)) {
        // focusInside_ stays true here, so when the focus returns from a dialog OnEnter does not
        // run again.
        return;
    }
    if (focusInside_) {
        // Cleared before the handler runs, so a focus change made inside OnExit already sees the
        // sheet as left.
        focusInside_ = false;
        if (OnExit) {
            Guarded(OnExit);
        }
    }
}

LRESULT CALLBACK TabSheet::WatchFocus(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR /*id*/, DWORD_PTR data) noexcept {
    // The control handles the message first, so OnEnter and OnExit run after its own focus work is
    // done.
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    auto* sheet = reinterpret_cast<TabSheet*>(data);
    switch (message) {
        case WM_SETFOCUS:
            sheet->FocusArrived();
            break;
        case WM_KILLFOCUS:
            sheet->FocusLeft(reinterpret_cast<HWND>(wParam));
            break;
        case WM_NCDESTROY:
            // A subclass must be removed before its window is gone, and this is the last message
            // the window gets.
            RemoveWindowSubclass(window, &TabSheet::WatchFocus, kFocusWatch);
            break;
        default:
            break;
    }
    return result;
}

CustomControl::Answer TabSheet::Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PARENTNOTIFY:
            // Every window made inside the sheet, at any depth, reports
            // here: watch where the focus goes.
            if (LOWORD(wParam) == WM_CREATE) {
                // lParam is the new child's handle. Setting the same procedure and id again would
                // only replace the stored pointer, not add a second watch.
                SetWindowSubclass(reinterpret_cast<HWND>(lParam), &TabSheet::WatchFocus,
                                  kFocusWatch, reinterpret_cast<DWORD_PTR>(this));
            }
            return 0;
        case WM_ERASEBKGND:
            FillBackground(window, reinterpret_cast<HDC>(wParam), backColor_);
            // A nonzero answer tells the system that the background is already erased.
            return 1;
        case WM_DESTROY:
            // WM_DESTROY reaches a parent before its children are destroyed, so they can still be
            // enumerated here.
            StopWatching();
            break;
        default:
            break;
    }
    return CustomControl::Message(window, message, wParam, lParam);
}

// --- GroupBox

GroupBox::GroupBox(Form& owner, const char* name) : CustomControl(owner, name, kind::GroupBox) {}

void GroupBox::Build(const ControlRow& row, HWND parent) {
    CreateCustom(L"TGroupBox", 0, WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, row, parent);
}

void GroupBox::Paint(HDC dc) {
    const RECT rect = FillBackground(handle_, dc, backColor_);
    SelectedObject font(dc, FontHandle());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    RECT frame = rect;
    // The upper edge runs through the middle of the caption: with a text height of 16 the frame
    // starts at 8.
    frame.top += metrics.tmHeight / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    const std::wstring text = Wide(Caption());
    if (!text.empty()) {
        const int indent = owner_.Scale(8);
        const RECT textRect{indent, 0, rect.right - indent, metrics.tmHeight};
        // The opaque background blots out the edge behind the letters, which leaves the gap in the
        // frame. The frame therefore has to be drawn before the text.
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, ToColorRef(backColor_));
        SetTextColor(
            dc, IsWindowEnabled(handle_) ? ToColorRef(fontColor_) : GetSysColor(COLOR_GRAYTEXT));
        PaintText(dc, text, textRect, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    }
}

}  // namespace zirk
