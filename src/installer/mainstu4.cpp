/*
 * Turns the parameter set into a list of check boxes and reads the marks back. Prepare fills and
 * sizes the form before it is shown, and Checks returns the marks as they stand. In between, a
 * changed mark decides whether Button1 is enabled, unless Prepare has removed that handler.
 */
#include "installer/mainstu4.h"

#include <algorithm>

#include "forms/tinstf4_layout.h"

namespace zirk {

TInstF4::TInstF4() : Form(kTInstF4Layout) {
    CheckListBox1.OnClickCheck = [this] { CheckListBox1ClickCheck(); };
}

void TInstF4::Prepare(const InstallParams& params) {
    if (params.AllowNoComponent) {
        CheckListBox1.OnClickCheck = nullptr;
    }
    // Components past kMaxComponents get no box, so Checks can return fewer marks than there are
    // components.
    const int count = std::min(params.ComponentCount(), kMaxComponents);
    if (count > 0) {
        SetCaption(params.ComponentDialogCaption);
        StaticText1.SetCaption(params.ComponentDialogText);
        // The list gets exactly ComponentListHeight pixels (at 96 dots per inch).
        const int clientHeight =
            Panel1.Height() + StaticText1.Height() + Scale(params.ComponentListHeight);
        // Height() - ClientHeight() is the frame: 330 outside, 300 inside and 250 wanted give 280.
        // Centring comes second because it uses the new height.
        SetBounds(Left(), Top(), Width(), Height() - ClientHeight() + clientHeight);
        SetBounds((GetSystemMetrics(SM_CXSCREEN) - Width()) / 2,
                  (GetSystemMetrics(SM_CYSCREEN) - Height()) / 2, Width(), Height());
    }
    CheckListBox1.Clear();
    for (int i = 0; i < count; ++i) {
        CheckListBox1.Add(params.ComponentTexts[static_cast<size_t>(i)]);
    }
    const std::vector<bool> checks = InitialComponentChecks(params);
    for (int i = 0; i < count; ++i) {
        // An item beyond the end of checks starts unchecked.
        CheckListBox1.SetChecked(
            i, static_cast<size_t>(i) < checks.size() && checks[static_cast<size_t>(i)]);
    }
}

std::vector<bool> TInstF4::Checks() const {
    std::vector<bool> checks;
    for (int i = 0; i < CheckListBox1.Count(); ++i) {
        checks.push_back(CheckListBox1.Checked(i));
    }
    return checks;
}

void TInstF4::FormShow() {
    CheckListBox1.SetFocus();
}

void TInstF4::CheckListBox1ClickCheck() {
    const std::vector<bool> checks = Checks();
    Button1.SetEnabled(std::find(checks.begin(), checks.end(), true) != checks.end());
}

}  // namespace zirk
