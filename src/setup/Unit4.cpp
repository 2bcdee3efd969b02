#include "setup/Unit4.h"

#include "core/text.h"
#include "forms/tform4_layout.h"

namespace zirk {

TForm4::TForm4() : Form(kTForm4Layout) {
    Edit1.OnChange = [this] { Edit1Change(); };
}

std::optional<std::string> TForm4::AskOwnerName(const std::string& suggested) {
    SetCaption(Ru("Создание файла результатов"));
    Edit1.SetText(suggested);
    Button1.SetEnabled(!Edit1.Text().empty());
    Edit1.SetFocus();
    if (ShowModal() != ModalResult::OK) {
        return std::nullopt;
    }
    return Edit1.Text();
}

void TForm4::Edit1Change() {
    // Blanks alone still count: the owner then becomes the empty text.
    Button1.SetEnabled(!Edit1.Text().empty());
}

}  // namespace zirk
