// TInstF4, the component selection: one check box per optional component;
// the marks decide which top-level archive folders are installed.
#pragma once

#include <vector>

#include "core/install_params.h"
#include "ui/checklist.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace zirk {

class TInstF4 : public Form {
public:
    TInstF4();

    Label StaticText1{*this, "StaticText1"};
    CheckListBox CheckListBox1{*this, "CheckListBox1"};
    Panel Panel1{*this, "Panel1"};
    Button Button1{*this, "Button1"};  // OK
    Button Button2{*this, "Button2"};  // Cancel

    // Caption, text, list height and items from the parameter set; every
    // item checked except those whose folder is one of the ExcludeDirs.
    void Prepare(const InstallParams& params);
    // The check marks in list order.
    std::vector<bool> Checks() const;

protected:
    void FormShow() override;

private:
    void CheckListBox1ClickCheck();
};

}  // namespace zirk
