// Layout of the installer's title window.
#pragma once

#include "ui/layout.h"

namespace zirk {

extern const FormLayout kTInstF1Layout;

// The colour of the title and the texts below it.
inline constexpr Color kTitleBlue = Rgb(0, 0, 192);

}  // namespace zirk
