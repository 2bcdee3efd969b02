#include "setup/Unit4.h"

#include "forms/tform4_layout.h"

namespace zirk {

TForm4::TForm4() : Form(kTForm4Layout) {}

}  // namespace zirk
