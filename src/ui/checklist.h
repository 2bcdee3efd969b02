// A list of check boxes: an owner-drawn list box whose item data is the
// check mark (0 or 1), so the marks can be read from outside like the texts.
// The user toggles a mark by clicking its box, double-clicking the item or
// pressing Space; OnClickCheck follows each such change (never a change made
// by the program).
#pragma once

#include <functional>

#include "ui/lists.h"

namespace zirk {

class CheckListBox : public ListBox {
public:
    CheckListBox(Form& owner, const char* name);
    ~CheckListBox() override;

    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    // In pixels at 96 dots per inch, as the table gives it.
    int ItemHeight() const { return itemHeight_; }

    std::function<void()> OnClickCheck;

protected:
    // row.value is the item height in pixels at 96 dots per inch (13 when 0).
    void Build(const ControlRow& row, HWND parent) override;
    void DpiChanged(const RECT& placed) override;
    DWORD ExtraStyle() const override { return LBS_OWNERDRAWFIXED; }
    bool DrawItem(const DRAWITEMSTRUCT& item) override;

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR data) noexcept;
    void Toggle(int index);
    int itemHeight_ = 13;
};

namespace kind {
inline constexpr ControlKind CheckListBox{"CheckListBox", &MakeControl<zirk::CheckListBox>};
}  // namespace kind

}  // namespace zirk
