// The setup's dialog that asks for the owner's name of a new results file.
#pragma once

#include <optional>
#include <string>

#include "ui/controls.h"
#include "ui/form.h"

namespace zirk {

class TForm4 : public Form {
public:
    TForm4();

    // Shows the dialog modally with suggested in the name field. The name
    // as typed on OK, nothing on Cancel.
    std::optional<std::string> AskOwnerName(const std::string& suggested);

private:
    Edit Edit1{*this, "Edit1"};        // the owner's name, at most 25 characters
    Button Button1{*this, "Button1"};  // OK
    Button Button2{*this, "Button2"};  // Cancel

    void Edit1Change();
    // OK keeps the dialog open for a name the results file cannot store.
    bool FormCloseQuery() override;
};

}  // namespace zirk
