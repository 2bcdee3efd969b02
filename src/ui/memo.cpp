#include "ui/memo.h"

#include <commctrl.h>

#include "ui/gdi.h"

namespace zirk {

namespace {

constexpr UINT_PTR kMemoSubclass = 0x4D45;  // "ME"

// A multi-line field claims Enter and Esc for itself; this one leaves them
// to the form (the default button, the key preview).
LRESULT CALLBACK MemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                          DWORD_PTR) noexcept {
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    if (message == WM_GETDLGCODE) {
        return result & ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
    }
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, &MemoProc, kMemoSubclass);
    }
    return result;
}

}  // namespace

Memo::Memo(Form& owner, const char* name) : Control(owner, name, kind::Memo) {
    backColor_ = color::Window;
}

void Memo::Build(const ControlRow& row, HWND parent) {
    // No ES_AUTOHSCROLL: lines wrap at the field's width. No ES_WANTRETURN:
    // Enter goes to the default button.
    DWORD style = WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL;
    if ((row.flags & kReadOnly) != 0) {
        style |= ES_READONLY;
    }
    CreateChild(L"EDIT", style, WS_EX_CLIENTEDGE, row, parent);
    // Without this a multi-line field stops at about 32 K characters.
    SendMessageW(handle_, EM_SETLIMITTEXT, 0, 0);
    SetWindowSubclass(handle_, &MemoProc, kMemoSubclass, 0);
}

void Memo::CaretToStart() {
    if (handle_ == nullptr) {
        return;
    }
    SendMessageW(handle_, EM_SETSEL, 0, 0);
    SendMessageW(handle_, EM_SCROLLCARET, 0, 0);
    SendMessageW(handle_, WM_VSCROLL, SB_TOP, 0);
}

HBRUSH Memo::CtlColor(HDC dc) {
    // A read-only field keeps the window colour, as a text to read should.
    SetTextColor(dc, ToColorRef(fontColor_));
    SetBkColor(dc, ToColorRef(backColor_));
    return SolidBrush(backColor_);
}

}  // namespace zirk
