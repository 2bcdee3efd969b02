#include "installer/mainstu1.h"

#include "forms/tinstf1_layout.h"
#include "ui/application.h"

namespace zirk {

TInstF1::TInstF1() : Form(kTInstF1Layout) {}

void TInstF1::FormCreate() {
    App().SetTitle("ZIRK Install");
}

}  // namespace zirk
