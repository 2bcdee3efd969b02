// A progress bar (the common control), range from 0 to Max.
#pragma once

#include "ui/control.h"

namespace zirk {

class ProgressBar : public Control {
public:
    ProgressBar(Form& owner, const char* name);
    int Max() const { return max_; }
    void SetMax(int max);
    int Position() const { return position_; }
    void SetPosition(int position);
    void StepBy(int delta) { SetPosition(position_ + delta); }

protected:
    // row.value is the design-time maximum (100 when 0).
    void Build(const ControlRow& row, HWND parent) override;

private:
    int max_ = 100;
    int position_ = 0;
};

namespace kind {
inline constexpr ControlKind ProgressBar{"ProgressBar", &MakeControl<zirk::ProgressBar>};
}  // namespace kind

}  // namespace zirk
