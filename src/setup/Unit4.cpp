#include "setup/Unit4.h"

#include "forms/tform4_layout.h"

namespace zirk {

TForm4::TForm4() : Form(kTForm4Layout) {
    Edit1.OnChange = [this] { Edit1Change(); };
}

void TForm4::Edit1Change() {
    // Blanks alone still count: the owner then becomes the empty text.
    Button1.SetEnabled(!Edit1.Text().empty());
}

}  // namespace zirk
