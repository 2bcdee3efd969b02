// A list box and a drop-down list (combo box without an edit field).
// Each item carries an integer of the caller's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ui/control.h"

namespace zirk {

// What both kinds of list do with their items, each through its own
// messages (LB_* or CB_*).
class ItemList : public Control {
public:
    int Count() const;
    void Clear();
    // Returns the new item's index.
    int Add(std::string_view text, std::intptr_t data = 0);
    std::string Item(int index) const;
    std::intptr_t ItemData(int index) const;
    // The selected item, -1 when none.
    int ItemIndex() const;
    void SetItemIndex(int index);

    // The messages of one kind of list.
    struct Messages {
        UINT count, reset, add, getData, setData, textLength, text, getSelection, setSelection;
    };

protected:
    ItemList(Form& owner, const char* name, const ControlKind& kind, const Messages& messages);
    HBRUSH CtlColor(HDC dc) override;

private:
    const Messages& messages_;
};

class ListBox : public ItemList {
public:
    ListBox(Form& owner, const char* name);

    // Stops repainting while many items are added.
    void BeginUpdate();
    void EndUpdate();

    std::function<void()> OnChange;  // the user selected another item
    std::function<void()> OnDblClick;

protected:
    ListBox(Form& owner, const char* name, const ControlKind& kind);
    void Build(const ControlRow& row, HWND parent) override;
    void Command(WORD code) override;
    // Styles a derived list adds (owner drawing, sorting).
    virtual DWORD ExtraStyle() const { return 0; }
};

class ComboList : public ItemList {
public:
    ComboList(Form& owner, const char* name);

    std::function<void()> OnChange;  // the user chose another item

protected:
    // row.height is the height of the opened list.
    void Build(const ControlRow& row, HWND parent) override;
    void Command(WORD code) override;
};

namespace kind {
inline constexpr ControlKind ListBox{"ListBox", &MakeControl<zirk::ListBox>};
inline constexpr ControlKind ComboList{"ComboList", &MakeControl<zirk::ComboList>};
}  // namespace kind

}  // namespace zirk
