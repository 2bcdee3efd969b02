// A list of check boxes: an owner-drawn list box whose item data is the
// check mark (0 or 1), so the marks can be read from outside like the texts.
// The user toggles a mark by clicking its box, double-clicking the item or
// pressing Space; OnClickCheck follows each such change (never a change made
// by the program).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ui/control.h"

namespace zirk {

class CheckListBox : public Control {
public:
    CheckListBox(Form& owner, const char* name);
    ~CheckListBox() override;

    int Count() const;
    void Clear();
    void Add(std::string_view text1251);
    std::string Item(int index) const;
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    int ItemHeight() const { return itemHeight_; }

    std::function<void()> OnClickCheck;

protected:
    // row.value is the item height in pixels (13 when 0).
    void Build(const ControlRow& row, HWND parent) override;
    bool DrawItem(const DRAWITEMSTRUCT& item) override;
    HBRUSH CtlColor(HDC dc) override;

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
