// The setup's about dialog.
#pragma once

#include "ui/controls.h"
#include "ui/form.h"

namespace zirk {

class TForm3 : public Form {
public:
    TForm3();
};

}  // namespace zirk
