/*
 * Keeps the maximum and position in fields and mirrors them to the common control once its window
 * exists.
 */
#include "ui/progress.h"

#include <algorithm>

#include <commctrl.h>

namespace zirk {

ProgressBar::ProgressBar(Form& owner, const char* name) : Control(owner, name, kind::ProgressBar) {}

void ProgressBar::Build(const ControlRow& row, HWND parent) {
    CreateChild(PROGRESS_CLASSW, 0, 0, row, parent);
    SetMax(row.value > 0 ? row.value : 100);
    SetPosition(0);
}

void ProgressBar::SetMax(int max) {
    // Never below 0, because std::clamp needs its lower bound not above the upper.
    max_ = std::max(max, 0);
    if (handle_ != nullptr) {
        SendMessageW(handle_, PBM_SETRANGE32, 0, max_);
    }
    // Lowering the maximum from 100 to 50 pulls a position of 80 down to 50.
    SetPosition(position_);
}

void ProgressBar::SetPosition(int position) {
    position_ = std::clamp(position, 0, max_);
    if (handle_ != nullptr) {
        SendMessageW(handle_, PBM_SETPOS, static_cast<WPARAM>(position_), 0);
    }
}

}  // namespace zirk
