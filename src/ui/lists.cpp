/*
 * Runs list boxes and drop-down lists through one set of item methods. ItemList sends whichever
 * message its table names, so ListBox and ComboList differ in the table they pass, the window they
 * build and the notifications they turn into events. The items live in the window itself: before
 * it is built, reads give empty results and changes do nothing.
 */
#include "ui/lists.h"

#include "ui/application.h"

namespace zirk {

namespace {

// Filled by position, so the order must match the fields of ItemList::Messages. ItemList keeps a
// reference to the table, which therefore has to outlive every list.
constexpr ItemList::Messages kListBoxMessages{LB_GETCOUNT,    LB_RESETCONTENT, LB_ADDSTRING,
                                              LB_GETITEMDATA, LB_SETITEMDATA,  LB_GETTEXTLEN,
                                              LB_GETTEXT,     LB_GETCURSEL,    LB_SETCURSEL};

constexpr ItemList::Messages kComboListMessages{CB_GETCOUNT,    CB_RESETCONTENT, CB_ADDSTRING,
                                                CB_GETITEMDATA, CB_SETITEMDATA,  CB_GETLBTEXTLEN,
                                                CB_GETLBTEXT,   CB_GETCURSEL,    CB_SETCURSEL};

}  // namespace

// --- ItemList

ItemList::ItemList(Form& owner, const char* name, const ControlKind& kind, const Messages& messages)
    : Control(owner, name, kind), messages_(messages) {
    backColor_ = color::Window;
}

int ItemList::Count() const {
    return handle_ == nullptr ? 0 : static_cast<int>(SendMessageW(handle_, messages_.count, 0, 0));
}

void ItemList::Clear() {
    if (handle_ != nullptr) {
        SendMessageW(handle_, messages_.reset, 0, 0);
    }
}

// Returns -1 without a window, or the list's own negative error code.
int ItemList::Add(std::string_view text, std::intptr_t data) {
    if (handle_ == nullptr) {
        return -1;
    }
    const std::wstring wide = Wide(text);
    const auto index = static_cast<int>(
        SendMessageW(handle_, messages_.add, 0, reinterpret_cast<LPARAM>(wide.c_str())));
    // The data goes to the index the list returned, not to Count() - 1, because a sorted list may
    // insert the item anywhere.
    if (index >= 0) {
        SendMessageW(handle_, messages_.setData, static_cast<WPARAM>(index), data);
    }
    return index;
}

std::string ItemList::Item(int index) const {
    if (index < 0 || index >= Count()) {
        return {};
    }
    const LRESULT length =
        SendMessageW(handle_, messages_.textLength, static_cast<WPARAM>(index), 0);
    if (length < 0) {
        return {};
    }
    // One extra character for the terminating null the list writes. "abc" has length 3, takes a
    // buffer of 4 and is cut back to the 3 characters copied.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(handle_, messages_.text, static_cast<WPARAM>(index),
                                        reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(copied < 0 ? 0 : copied));
    return Narrow(text);
}

// An index out of range gives 0, which is also the default data of Add, so 0 does not prove that
// the item is absent.
std::intptr_t ItemList::ItemData(int index) const {
    if (index < 0 || index >= Count()) {
        return 0;
    }
    return SendMessageW(handle_, messages_.getData, static_cast<WPARAM>(index), 0);
}

int ItemList::ItemIndex() const {
    return handle_ == nullptr
               ? -1
               : static_cast<int>(SendMessageW(handle_, messages_.getSelection, 0, 0));
}

// An index of -1 clears the selection. The list sends no selection notification for this message,
// so OnChange does not run.
void ItemList::SetItemIndex(int index) {
    if (handle_ != nullptr) {
        SendMessageW(handle_, messages_.setSelection, static_cast<WPARAM>(index), 0);
    }
}

HBRUSH ItemList::CtlColor(HDC) {
    return nullptr;  // the system's window colours, greyed text when disabled
}

// --- ListBox

ListBox::ListBox(Form& owner, const char* name) : ListBox(owner, name, kind::ListBox) {}

ListBox::ListBox(Form& owner, const char* name, const ControlKind& kind)
    : ItemList(owner, name, kind, kListBoxMessages) {}

// LBS_NOTIFY makes the list send the notifications Command waits for. LBS_HASSTRINGS keeps the
// item texts in the list even if ExtraStyle adds owner drawing, so Item can still read them.
void ListBox::Build(const ControlRow& row, HWND parent) {
    CreateChild(L"LISTBOX", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS | ExtraStyle(),
                WS_EX_CLIENTEDGE, row, parent);
}

// Calls do not nest: the first EndUpdate turns painting on again.
void ListBox::BeginUpdate() {
    if (handle_ != nullptr) {
        SendMessageW(handle_, WM_SETREDRAW, FALSE, 0);
    }
}

void ListBox::EndUpdate() {
    if (handle_ != nullptr) {
        SendMessageW(handle_, WM_SETREDRAW, TRUE, 0);
        // Turning redraw on does not paint what changed meanwhile, so the whole list is
        // invalidated.
        InvalidateRect(handle_, nullptr, TRUE);
    }
}

void ListBox::Command(WORD code) {
    if (code == LBN_SELCHANGE && OnChange) {
        Guarded(OnChange);
    } else if (code == LBN_DBLCLK && OnDblClick) {
        Guarded(OnDblClick);
    }
}

// --- ComboList

ComboList::ComboList(Form& owner, const char* name)
    : ItemList(owner, name, kind::ComboList, kComboListMessages) {}

void ComboList::Build(const ControlRow& row, HWND parent) {
    CreateChild(L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, row, parent);
}

// CBN_SELCHANGE follows a choice by the user, not a call of SetItemIndex.
void ComboList::Command(WORD code) {
    if (code == CBN_SELCHANGE && OnChange) {
        Guarded(OnChange);
    }
}

}  // namespace zirk
