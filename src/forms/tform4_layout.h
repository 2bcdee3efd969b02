// Layout of the setup's dialog that asks for the owner of a new results file.
#pragma once

#include "ui/layout.h"

namespace zirk {

extern const FormLayout kTForm4Layout;

}  // namespace zirk
