// Layout of the installer's main window.
#pragma once

#include "ui/layout.h"

namespace zirk {

extern const FormLayout kTInstF1Layout;

}  // namespace zirk
