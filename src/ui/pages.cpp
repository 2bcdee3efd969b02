#include "ui/pages.h"

#include <commctrl.h>

#include <stdexcept>

#include "ui/application.h"
#include "ui/form.h"
#include "ui/gdi.h"

namespace zirk {

namespace {

void RegisterContainerClass(const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    if (GetClassInfoExW(App().Instance(), name, &existing)) {
        return;
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = App().Instance();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name;
    if (RegisterClassExW(&windowClass) == 0) {
        ThrowLastError("RegisterClassEx");
    }
}

// The object of one of these windows: bound at WM_NCCREATE, found after.
template <class T>
T* Bind(HWND window, UINT message, LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* control = static_cast<Control*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
        return static_cast<T*>(control);
    }
    return static_cast<T*>(Control::FromHandle(window));
}

void FillBackground(HWND window, HDC dc, Color color) {
    RECT rect;
    GetClientRect(window, &rect);
    FillRect(dc, &rect, SolidBrush(color));
}

constexpr UINT_PTR kFocusWatch = 0x7A15;

BOOL CALLBACK RemoveFocusWatch(HWND child, LPARAM) noexcept {
    RemoveWindowSubclass(child, &TabSheet::WatchFocus, kFocusWatch);
    return TRUE;
}

}  // namespace

// --- PageControl

PageControl::PageControl(Form& owner, const char* name) : Control(owner, name, kind::PageControl) {}

void PageControl::Build(const ControlRow& row, HWND parent) {
    RegisterContainerClass(L"TPageControl", &PageControl::WindowProc);
    CreateChild(L"TPageControl", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, row, parent);
}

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

void PageControl::PlaceSheet(TabSheet& sheet) const {
    RECT rect;
    GetClientRect(handle_, &rect);
    const int width = rect.right - 2 * kFrame;
    const int height = rect.bottom - kTabRow - 2 * kFrame;
    MoveWindow(sheet.Handle(), kFrame, kTabRow + kFrame, width > 0 ? width : 0,
               height > 0 ? height : 0, TRUE);
}

void PageControl::Paint(HDC dc) {
    RECT rect;
    GetClientRect(handle_, &rect);
    FillRect(dc, &rect, SolidBrush(backColor_));
    rect.top += kTabRow;
    DrawEdge(dc, &rect, EDGE_RAISED, BF_RECT);
}

LRESULT CALLBACK PageControl::WindowProc(HWND window, UINT message, WPARAM wParam,
                                         LPARAM lParam) noexcept {
    try {
        PageControl* self = Bind<PageControl>(window, message, lParam);
        bool handled = false;
        const LRESULT forwarded = ForwardToControl(message, wParam, lParam, handled);
        if (handled) {
            return forwarded;
        }
        switch (message) {
            case WM_ERASEBKGND:
                return 1;
            case WM_PAINT:
                if (self != nullptr) {
                    PAINTSTRUCT paint;
                    HDC dc = BeginPaint(window, &paint);
                    self->Paint(dc);
                    EndPaint(window, &paint);
                    return 0;
                }
                break;
            case WM_SIZE:
                if (self != nullptr && self->handle_ != nullptr) {
                    for (TabSheet* sheet : self->Pages()) {
                        if (sheet->Handle() != nullptr) {
                            self->PlaceSheet(*sheet);
                        }
                    }
                    InvalidateRect(window, nullptr, TRUE);
                }
                break;
            default:
                break;
        }
    } catch (...) {
        App().ShowException(std::current_exception());
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// --- TabSheet

TabSheet::TabSheet(Form& owner, const char* name) : Control(owner, name, kind::TabSheet) {}

PageControl* TabSheet::Pages() const {
    return dynamic_cast<PageControl*>(parent_);
}

void TabSheet::Build(const ControlRow& row, HWND parent) {
    PageControl* pages = Pages();
    if (pages == nullptr) {
        throw std::logic_error(owner_.Name() + "." + name_ +
                               ": a sheet's parent is a page control");
    }
    RegisterContainerClass(L"TTabSheet", &TabSheet::WindowProc);
    CreateChild(L"TTabSheet", WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, row, parent);
    pages->PlaceSheet(*this);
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
        EnumChildWindows(handle_, &RemoveFocusWatch, 0);
    }
}

bool TabSheet::Contains(HWND window) const {
    return window != nullptr && handle_ != nullptr &&
           (window == handle_ || IsChild(handle_, window) != FALSE);
}

void TabSheet::FocusArrived() {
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
        return;
    }
    if (focusInside_) {
        focusInside_ = false;
        if (OnExit) {
            Guarded(OnExit);
        }
    }
}

LRESULT CALLBACK TabSheet::WatchFocus(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR /*id*/, DWORD_PTR data) noexcept {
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
            RemoveWindowSubclass(window, &TabSheet::WatchFocus, kFocusWatch);
            break;
        default:
            break;
    }
    return result;
}

LRESULT CALLBACK TabSheet::WindowProc(HWND window, UINT message, WPARAM wParam,
                                      LPARAM lParam) noexcept {
    try {
        TabSheet* self = Bind<TabSheet>(window, message, lParam);
        bool handled = false;
        const LRESULT forwarded = ForwardToControl(message, wParam, lParam, handled);
        if (handled) {
            return forwarded;
        }
        switch (message) {
            case WM_PARENTNOTIFY:
                // Every window made inside the sheet, at any depth, reports
                // here: watch where the focus goes.
                if (self != nullptr && LOWORD(wParam) == WM_CREATE) {
                    SetWindowSubclass(reinterpret_cast<HWND>(lParam), &TabSheet::WatchFocus,
                                      kFocusWatch, reinterpret_cast<DWORD_PTR>(self));
                }
                return 0;
            case WM_ERASEBKGND:
                if (self != nullptr) {
                    FillBackground(window, reinterpret_cast<HDC>(wParam), self->backColor_);
                    return 1;
                }
                break;
            case WM_DESTROY:
                if (self != nullptr) {
                    self->StopWatching();
                }
                break;
            default:
                break;
        }
    } catch (...) {
        App().ShowException(std::current_exception());
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// --- GroupBox

GroupBox::GroupBox(Form& owner, const char* name) : Control(owner, name, kind::GroupBox) {}

void GroupBox::Build(const ControlRow& row, HWND parent) {
    RegisterContainerClass(L"TGroupBox", &GroupBox::WindowProc);
    CreateChild(L"TGroupBox", WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, row, parent);
}

void GroupBox::SetCaption(std::string_view text1251) {
    Control::SetCaption(text1251);
    if (handle_ != nullptr) {
        InvalidateRect(handle_, nullptr, TRUE);
    }
}

void GroupBox::Paint(HDC dc) {
    RECT rect;
    GetClientRect(handle_, &rect);
    FillRect(dc, &rect, SolidBrush(backColor_));
    HGDIOBJ oldFont = SelectObject(dc, CachedFont(font_));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    RECT frame = rect;
    frame.top += metrics.tmHeight / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    const std::wstring text = Wide(Caption());
    if (!text.empty()) {
        RECT textRect{8, 0, rect.right - 8, metrics.tmHeight};
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, ToColorRef(backColor_));
        SetTextColor(
            dc, IsWindowEnabled(handle_) ? ToColorRef(fontColor_) : GetSysColor(COLOR_GRAYTEXT));
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
                  DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);
}

LRESULT CALLBACK GroupBox::WindowProc(HWND window, UINT message, WPARAM wParam,
                                      LPARAM lParam) noexcept {
    try {
        GroupBox* self = Bind<GroupBox>(window, message, lParam);
        bool handled = false;
        const LRESULT forwarded = ForwardToControl(message, wParam, lParam, handled);
        if (handled) {
            return forwarded;
        }
        switch (message) {
            case WM_ERASEBKGND:
                return 1;
            case WM_PAINT:
                if (self != nullptr) {
                    PAINTSTRUCT paint;
                    HDC dc = BeginPaint(window, &paint);
                    self->Paint(dc);
                    EndPaint(window, &paint);
                    return 0;
                }
                break;
            default:
                break;
        }
    } catch (...) {
        App().ShowException(std::current_exception());
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace zirk
