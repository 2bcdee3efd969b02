// The setup's dialog that asks for the owner's name of a new results file.
#pragma once

#include "ui/controls.h"
#include "ui/form.h"

namespace zirk {

class TForm4 : public Form {
public:
    TForm4();
};

}  // namespace zirk
