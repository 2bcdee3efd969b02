// The setup's main window.
#pragma once

#include "ui/controls.h"
#include "ui/form.h"

namespace zirk {

class TForm1 : public Form {
public:
    TForm1();

protected:
    void FormCreate() override;
};

}  // namespace zirk
