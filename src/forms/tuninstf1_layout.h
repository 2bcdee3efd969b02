// Layout of the uninstaller's progress window (/SILENT).
#pragma once

#include "ui/layout.h"

namespace zirk {

extern const FormLayout kTUninstF1Layout;

}  // namespace zirk
