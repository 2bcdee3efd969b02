// Layout of the progress window.
#pragma once

#include "ui/layout.h"

namespace zirk {

extern const FormLayout kTInstF3Layout;

}  // namespace zirk
