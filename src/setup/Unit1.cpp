#include "setup/Unit1.h"

#include "forms/tform1_layout.h"
#include "ui/application.h"

namespace zirk {

TForm1::TForm1() : Form(kTForm1Layout) {}

void TForm1::FormCreate() {
    App().SetTitle("ZIRK-XL4 Setup");
}

}  // namespace zirk
