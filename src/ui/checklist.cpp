/*
 * Keeps a check mark for each item of an owner-drawn list box and lets mouse and keyboard flip it.
 * The mark lives in the list window, so Checked and SetChecked reach it by message and no copy is
 * held in the object. Input enters at SubclassProc and goes to Toggle, which stores the new mark
 * through SetChecked and then fires OnClickCheck. DrawItem paints a row with the same CheckBoxRect
 * that the click test uses, so the box seen and the box clicked agree.
 */
#include "ui/checklist.h"

#include <commctrl.h>

#include "ui/application.h"
#include "ui/form.h"
#include "ui/gdi.h"

namespace zirk {

namespace {

// Windows knows a subclass by this id together with the procedure, so removing it must pass the
// same pair.
constexpr UINT_PTR kSubclassId = 0x4B43;  // "CK"

// The box is a square of the item height less one pixel above and below.
RECT CheckBoxRect(const RECT& item) {
    // An item 13 pixels high with its top at 0 gets a box of 11, reaching from left + 2 to left +
    // 13 and from 1 to 12.
    const int size = item.bottom - item.top - 2;
    return RECT{item.left + 2, item.top + 1, item.left + 2 + size, item.top + 1 + size};
}

}  // namespace

CheckListBox::CheckListBox(Form& owner, const char* name)
    : ListBox(owner, name, kind::CheckListBox) {}

CheckListBox::~CheckListBox() {
    // The window may be gone before the object. If it still lives, the subclass has to go, or it
    // would call SubclassProc with a pointer to a dead object.
    if (handle_ != nullptr && IsWindow(handle_)) {
        RemoveWindowSubclass(handle_, &SubclassProc, kSubclassId);
    }
}

void CheckListBox::Build(const ControlRow& row, HWND parent) {
    if (row.value > 0) {
        itemHeight_ = row.value;
    }
    // No LBS_NOINTEGRALHEIGHT: the list shows whole items only.
    ListBox::Build(row, parent);
    // itemHeight_ stays unscaled and is scaled at each use, so a change of density starts from the
    // row's number and not from a rounded one.
    SendMessageW(handle_, LB_SETITEMHEIGHT, 0, owner_.Scale(itemHeight_));
    // The height is made integral only when the list is sized again.
    SetWindowPos(handle_, nullptr, 0, 0, row.width, row.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowSubclass(handle_, &SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

void CheckListBox::DpiChanged(const RECT& placed) {
    SendMessageW(handle_, LB_SETITEMHEIGHT, 0, owner_.Scale(itemHeight_));
    ListBox::DpiChanged(placed);
}

bool CheckListBox::Checked(int index) const {
    // Compared with 1 rather than tested for non-zero, so any other item data reads as unchecked.
    return ItemData(index) == 1;
}

void CheckListBox::SetChecked(int index, bool checked) {
    if (index < 0 || index >= Count()) {
        return;
    }
    SendMessageW(handle_, LB_SETITEMDATA, static_cast<WPARAM>(index), checked ? 1 : 0);
    RECT rect{};
    if (SendMessageW(handle_, LB_GETITEMRECT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&rect)) != LB_ERR) {
        // Only this row is redrawn, and without erasing, because DrawItem fills the whole row
        // itself.
        InvalidateRect(handle_, &rect, FALSE);
    }
}

void CheckListBox::Toggle(int index) {
    if (index < 0 || index >= Count() || !IsWindowEnabled(handle_)) {
        return;
    }
    // The mark is stored before the handler runs, so OnClickCheck reads the new state.
    SetChecked(index, !Checked(index));
    if (OnClickCheck) {
        Guarded(OnClickCheck);
    }
}

bool CheckListBox::DrawItem(const DRAWITEMSTRUCT& item) {
    // An empty list asks for item -1 so that the focus can still be shown; there is no text or
    // mark to fetch.
    if (item.itemID == static_cast<UINT>(-1)) {
        if ((item.itemState & ODS_FOCUS) != 0) {
            DrawFocusRect(item.hDC, &item.rcItem);
        }
        return true;
    }
    const int index = static_cast<int>(item.itemID);
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const bool enabled = IsWindowEnabled(handle_) != FALSE;
    HDC dc = item.hDC;
    FillRect(dc, &item.rcItem, GetSysColorBrush(COLOR_WINDOW));

    RECT box = CheckBoxRect(item.rcItem);
    UINT state = DFCS_BUTTONCHECK | DFCS_FLAT;
    if (Checked(index)) {
        state |= DFCS_CHECKED;
    }
    if (!enabled) {
        state |= DFCS_INACTIVE;
    }
    DrawFrameControl(dc, &box, DFC_BUTTON, state);

    RECT text = item.rcItem;
    text.left = box.right + owner_.Scale(3);
    const std::wstring caption = Wide(Item(index));
    SIZE extent{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
    // The text starts Scale(2) inside this rectangle, which is Scale(4) wider than the text, so
    // the highlight shows on both sides of the caption.
    RECT back{text.left, text.top, text.left + extent.cx + owner_.Scale(4), text.bottom};
    if (selected) {
        FillRect(dc, &back, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    SetBkMode(dc, TRANSPARENT);
    // Disabled outranks selected: the text is grey even on the highlight.
    SetTextColor(dc, GetSysColor(!enabled   ? COLOR_GRAYTEXT
                                 : selected ? COLOR_HIGHLIGHTTEXT
                                            : COLOR_WINDOWTEXT));
    text.left += owner_.Scale(2);
    PaintText(dc, caption, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if ((item.itemState & ODS_FOCUS) != 0) {
        DrawFocusRect(dc, &back);
    }
    return true;
}

LRESULT CALLBACK CheckListBox::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR, DWORD_PTR data) noexcept {
    auto* self = reinterpret_cast<CheckListBox*>(data);
    return GuardedMessage([&]() -> LRESULT {
        switch (message) {
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK: {
                // The list handles the click first, so the selection has already moved when Toggle
                // fires the handler.
                const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
                const POINT point{static_cast<short>(LOWORD(lParam)),
                                  static_cast<short>(HIWORD(lParam))};
                const LRESULT hit =
                    SendMessageW(window, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
                if (HIWORD(hit) != 0) {
                    return result;  // below the last item
                }
                const int index = LOWORD(hit);
                RECT rect{};
                SendMessageW(window, LB_GETITEMRECT, static_cast<WPARAM>(index),
                             reinterpret_cast<LPARAM>(&rect));
                const RECT box = CheckBoxRect(rect);
                // With a 13-pixel item at left 0 the box ends at 13, so x from 0 to 14 counts as
                // on the box. The height needs no test, as the item was found from the point.
                const bool onBox = point.x >= rect.left && point.x < box.right + 2;
                // A double click is a WM_LBUTTONDOWN followed by a WM_LBUTTONDBLCLK. On the
                // caption the second alone flips the mark; on the box both do, so the mark ends as
                // it began.
                if (onBox || message == WM_LBUTTONDBLCLK) {
                    self->Toggle(index);
                }
                return result;
            }
            case WM_CHAR:
                if (wParam == L' ') {
                    self->Toggle(static_cast<int>(SendMessageW(window, LB_GETCARETINDEX, 0, 0)));
                    // The space is consumed here, so the list box does not act on the character as
                    // well.
                    return 0;
                }
                break;
            default:
                break;
        }
        return DefSubclassProc(window, message, wParam, lParam);
    });
}

}  // namespace zirk
