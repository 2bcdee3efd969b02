// Layout of the setup's about dialog.
#pragma once

#include "ui/layout.h"

namespace zirk {

extern const FormLayout kTForm3Layout;

}  // namespace zirk
