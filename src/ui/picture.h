// A picture: a bitmap from the program's resources, stretched to the
// control's size. The row's value is the BITMAP resource's number.
#pragma once

#include "ui/control.h"

namespace zirk {

class Picture : public CustomControl {
public:
    Picture(Form& owner, const char* name);
    ~Picture() override;

protected:
    void Build(const ControlRow& row, HWND parent) override;
    void Paint(HDC dc) override;

private:
    HBITMAP bitmap_ = nullptr;
};

namespace kind {
inline constexpr ControlKind Picture{"Picture", &MakeControl<zirk::Picture>};
}  // namespace kind

}  // namespace zirk
