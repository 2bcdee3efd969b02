// Program entry: one executable, three programs, chosen by its file name.
#include "common/files.h"
#include "common/win32.h"
#include "core/setup_command_line.h"
#include "core/start_mode.h"
#include "installer/mainstu1.h"
#include "setup/Unit1.h"
#include "setup/Unit3.h"
#include "setup/Unit4.h"
#include "ui/application.h"
#include "uninstaller/remzap.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace zirk;
    Application& app = App();
    try {
        switch (StartModeForPath(GetModuleFilePath())) {
            case StartMode::Setup:
                app.CreateForm<TForm1>();
                app.CreateForm<TForm3>();
                app.CreateForm<TForm4>();
                app.Run();
                break;
            case StartMode::Installer:
                app.CreateForm<TInstF1>();
                app.Run();
                break;
            case StartMode::Uninstaller:
                // Message boxes and, for /SILENT, a progress window it
                // paints itself: no loop of its own.
                app.SetExitCode(RunRemzap(SplitCommandLine(Narrow(GetCommandLineW()))));
                break;
        }
    } catch (...) {
        // A window that cannot even be made (no desktop): say so if possible.
        app.ShowException(std::current_exception());
    }
    app.DestroyForms();
    return app.ExitCode();
}
