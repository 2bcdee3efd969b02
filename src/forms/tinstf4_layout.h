// Layout of the component selection dialog.
#pragma once

#include "ui/layout.h"

namespace zirk {

extern const FormLayout kTInstF4Layout;

}  // namespace zirk
