#include "ui/lists.h"

#include "ui/application.h"

namespace zirk {

namespace {

std::string ItemText(HWND window, UINT lengthMessage, UINT textMessage, int index) {
    const LRESULT length = SendMessageW(window, lengthMessage, static_cast<WPARAM>(index), 0);
    if (length < 0) {
        return {};
    }
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(window, textMessage, static_cast<WPARAM>(index),
                                        reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(copied < 0 ? 0 : copied));
    return Narrow(text);
}

}  // namespace

ListBox::ListBox(Form& owner, const char* name) : ListBox(owner, name, kind::ListBox) {}

ListBox::ListBox(Form& owner, const char* name, const ControlKind& kind)
    : Control(owner, name, kind) {
    backColor_ = color::Window;
}

void ListBox::Build(const ControlRow& row, HWND parent) {
    CreateChild(L"LISTBOX", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS | ExtraStyle(),
                WS_EX_CLIENTEDGE, row, parent);
}

int ListBox::Count() const {
    return handle_ == nullptr ? 0 : static_cast<int>(SendMessageW(handle_, LB_GETCOUNT, 0, 0));
}

void ListBox::Clear() {
    if (handle_ != nullptr) {
        SendMessageW(handle_, LB_RESETCONTENT, 0, 0);
    }
}

int ListBox::Add(std::string_view text1251, std::intptr_t data) {
    if (handle_ == nullptr) {
        return -1;
    }
    const std::wstring text = Wide(text1251);
    const auto index = static_cast<int>(
        SendMessageW(handle_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
    if (index >= 0) {
        SendMessageW(handle_, LB_SETITEMDATA, static_cast<WPARAM>(index), data);
    }
    return index;
}

std::string ListBox::Item(int index) const {
    if (index < 0 || index >= Count()) {
        return {};
    }
    return ItemText(handle_, LB_GETTEXTLEN, LB_GETTEXT, index);
}

std::intptr_t ListBox::ItemData(int index) const {
    if (index < 0 || index >= Count()) {
        return 0;
    }
    return SendMessageW(handle_, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
}

int ListBox::ItemIndex() const {
    return handle_ == nullptr ? -1 : static_cast<int>(SendMessageW(handle_, LB_GETCURSEL, 0, 0));
}

void ListBox::SetItemIndex(int index) {
    if (handle_ != nullptr) {
        SendMessageW(handle_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
}

void ListBox::BeginUpdate() {
    if (handle_ != nullptr) {
        SendMessageW(handle_, WM_SETREDRAW, FALSE, 0);
    }
}

void ListBox::EndUpdate() {
    if (handle_ != nullptr) {
        SendMessageW(handle_, WM_SETREDRAW, TRUE, 0);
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

HBRUSH ListBox::CtlColor(HDC) {
    return nullptr;  // the system's window colours, greyed text when disabled
}

ComboList::ComboList(Form& owner, const char* name) : Control(owner, name, kind::ComboList) {
    backColor_ = color::Window;
}

void ComboList::Build(const ControlRow& row, HWND parent) {
    CreateChild(L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, row, parent);
}

int ComboList::Count() const {
    return handle_ == nullptr ? 0 : static_cast<int>(SendMessageW(handle_, CB_GETCOUNT, 0, 0));
}

void ComboList::Clear() {
    if (handle_ != nullptr) {
        SendMessageW(handle_, CB_RESETCONTENT, 0, 0);
    }
}

int ComboList::Add(std::string_view text1251, std::intptr_t data) {
    if (handle_ == nullptr) {
        return -1;
    }
    const std::wstring text = Wide(text1251);
    const auto index = static_cast<int>(
        SendMessageW(handle_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
    if (index >= 0) {
        SendMessageW(handle_, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
    }
    return index;
}

std::string ComboList::Item(int index) const {
    if (index < 0 || index >= Count()) {
        return {};
    }
    return ItemText(handle_, CB_GETLBTEXTLEN, CB_GETLBTEXT, index);
}

std::intptr_t ComboList::ItemData(int index) const {
    if (index < 0 || index >= Count()) {
        return 0;
    }
    return SendMessageW(handle_, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
}

int ComboList::ItemIndex() const {
    return handle_ == nullptr ? -1 : static_cast<int>(SendMessageW(handle_, CB_GETCURSEL, 0, 0));
}

void ComboList::SetItemIndex(int index) {
    if (handle_ != nullptr) {
        SendMessageW(handle_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
}

void ComboList::Command(WORD code) {
    if (code == CBN_SELCHANGE && OnChange) {
        Guarded(OnChange);
    }
}

HBRUSH ComboList::CtlColor(HDC) {
    return nullptr;
}

}  // namespace zirk
