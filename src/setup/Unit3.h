// The setup's about dialog: the authors of the environment and of the
// exercise collection, with their portraits and e-mail addresses.
#pragma once

#include "ui/controls.h"
#include "ui/form.h"

namespace zirk {

class TForm3 : public Form {
public:
    TForm3();

protected:
    void FormCreate() override;
    void FormKeyPress(char& key) override;

private:
    Label Label2{*this, "Label2"};     // affiliation, lower panel
    Label Label9{*this, "Label9"};     // affiliation, upper panel
    Label Label12{*this, "Label12"};   // e-mail, upper panel
    Label Label4{*this, "Label4"};     // e-mail, lower panel
    Button Button1{*this, "Button1"};  // OK

    void Label12Click();
    void Label4Click();
    void OpenMail(const Label& address);
};

}  // namespace zirk
