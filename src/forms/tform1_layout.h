// Layout of the setup's main window.
#pragma once

#include "ui/layout.h"

namespace zirk {

extern const FormLayout kTForm1Layout;

}  // namespace zirk
