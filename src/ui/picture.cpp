/*
 * Loads a bitmap resource when the control is built, stretches it over the client area at each
 * paint and frees it with the object. Without a bitmap, painting just fills the background.
 */
#include "ui/picture.h"

#include "ui/application.h"
#include "ui/gdi.h"

namespace zirk {

Picture::Picture(Form& owner, const char* name) : CustomControl(owner, name, kind::Picture) {}

Picture::~Picture() {
    if (bitmap_ != nullptr) {
        // LoadImageW was called without LR_SHARED, so this object owns the bitmap and must delete
        // it.
        DeleteObject(bitmap_);
    }
}

void Picture::Build(const ControlRow& row, HWND parent) {
    // A missing picture leaves the place empty rather than failing the window.
    bitmap_ = static_cast<HBITMAP>(LoadImageW(App().Instance(), MAKEINTRESOURCEW(row.value),
                                              IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    CreateCustom(L"TImage", 0, 0, 0, row, parent);
}

void Picture::Paint(HDC dc) {
    if (bitmap_ == nullptr) {
        FillBackground(handle_, dc, backColor_);
        return;
    }
    RECT rect;
    GetClientRect(handle_, &rect);
    BITMAP info{};
    GetObjectW(bitmap_, sizeof(info), &info);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap_);
    SetStretchBltMode(dc, HALFTONE);
    // HALFTONE mode requires the brush origin to be set again afterwards, or the brush pattern can
    // be misaligned.
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, 0, 0, rect.right, rect.bottom, source, 0, 0, info.bmWidth, info.bmHeight,
               SRCCOPY);
    // The bitmap must leave the memory DC before that DC is deleted.
    SelectObject(source, old);
    DeleteDC(source);
}

}  // namespace zirk
