// Layout of the document viewer.
#pragma once

#include "ui/layout.h"

namespace zirk {

extern const FormLayout kTInstF2Layout;

}  // namespace zirk
