// TUninstF1, the uninstaller's progress window in a /SILENT run: the log's
// title, the file being removed and a bar. It asks nothing and cannot be
// closed; the run ends with the last file.
#pragma once

#include <string>

#include "ui/controls.h"
#include "ui/form.h"
#include "ui/progress.h"

namespace zirk {

class TUninstF1 : public Form {
public:
    TUninstF1();

    Label Label1{*this, "Label1"};  // the file being removed
    ProgressBar ProgressBar1{*this, "ProgressBar1"};

    // Shows path as the file being removed and done of total as the bar,
    // and lets the window paint.
    void ShowStep(const std::string& path, int done, int total);

protected:
    bool FormCloseQuery() override { return false; }
};

}  // namespace zirk
