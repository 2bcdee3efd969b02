/*
 * Turns each step of the removal into a caption and a bar position, then pumps messages.
 */
#include "uninstaller/uninstall_progress.h"

#include "forms/tuninstf1_layout.h"
#include "ui/application.h"

namespace zirk {

TUninstF1::TUninstF1() : Form(kTUninstF1Layout) {}

void TUninstF1::ShowStep(const std::string& path, int done, int total) {
    Label1.SetCaption("Удаление: " + path);
    if (ProgressBar1.Max() != total) {
        // With nothing listed total is 0; a range of 1 leaves the bar at its start.
        ProgressBar1.SetMax(total > 0 ? total : 1);
    }
    ProgressBar1.SetPosition(done);
    App().ProcessMessages();
}

}  // namespace zirk
