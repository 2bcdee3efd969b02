#include "setup/Unit3.h"

#include "forms/tform3_layout.h"

namespace zirk {

TForm3::TForm3() : Form(kTForm3Layout) {}

}  // namespace zirk
