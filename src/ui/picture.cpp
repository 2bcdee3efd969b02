#include "ui/picture.h"

#include "ui/application.h"
#include "ui/gdi.h"

namespace zirk {

Picture::Picture(Form& owner, const char* name) : Control(owner, name, kind::Picture) {}

Picture::~Picture() {
    if (bitmap_ != nullptr) {
        DeleteObject(bitmap_);
    }
}

void Picture::Build(const ControlRow& row, HWND parent) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    if (!GetClassInfoExW(App().Instance(), L"TImage", &existing)) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = &Picture::WindowProc;
        windowClass.hInstance = App().Instance();
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = L"TImage";
        if (RegisterClassExW(&windowClass) == 0) {
            ThrowLastError("RegisterClassEx");
        }
    }
    // A missing picture leaves the place empty rather than failing the window.
    bitmap_ = static_cast<HBITMAP>(LoadImageW(App().Instance(), MAKEINTRESOURCEW(row.value),
                                              IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    CreateChild(L"TImage", 0, 0, row, parent);
}

void Picture::Paint(HDC dc) {
    RECT rect;
    GetClientRect(handle_, &rect);
    if (bitmap_ == nullptr) {
        FillRect(dc, &rect, SolidBrush(backColor_));
        return;
    }
    BITMAP info{};
    GetObjectW(bitmap_, sizeof(info), &info);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap_);
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, 0, 0, rect.right, rect.bottom, source, 0, 0, info.bmWidth, info.bmHeight,
               SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
}

LRESULT CALLBACK Picture::WindowProc(HWND window, UINT message, WPARAM wParam,
                                     LPARAM lParam) noexcept {
    try {
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = static_cast<Picture*>(Control::FromHandle(window));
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
