// TInstF2, the document viewer: readme.txt or license.txt beside the
// installer, its hard-wrapped lines flowed into paragraphs.
#pragma once

#include "core/install_params.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/memo.h"

namespace zirk {

class TInstF2 : public Form {
public:
    TInstF2();
    ~TInstF2() override;

    Memo Memo1{*this, "Memo1"};
    Panel Panel1{*this, "Panel1"};
    Button Button1{*this, "Button1"};  // OK

    // kind 1: the description (readme.txt), 2: the agreement (license.txt).
    // Fills the viewer and shows it modally; a missing file shows nothing.
    void LoadDocument(int kind, const InstallParams& params, const InstallerFolders& folders);

protected:
    void FormCreate() override;
    void FormDpiChanged(int oldDpi) override;
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR data) noexcept;
    int buttonMargin_ = 0;  // Button1's distance to the right edge
};

}  // namespace zirk
