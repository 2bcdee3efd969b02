// The installer's main window.
#pragma once

#include "ui/controls.h"
#include "ui/form.h"

namespace zirk {

class TInstF1 : public Form {
public:
    TInstF1();

protected:
    void FormCreate() override;
};

}  // namespace zirk
