// Program entry: one executable, two programs, chosen by its file name.
#include "common/files.h"
#include "common/win32.h"
#include "core/start_mode.h"
#include "installer/mainstu1.h"
#include "setup/Unit1.h"
#include "setup/Unit3.h"
#include "setup/Unit4.h"
#include "ui/application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace zirk;
    Application& app = App();
    try {
        if (StartModeForPath(GetModuleFilePath()) == StartMode::Setup) {
            app.CreateForm<TForm1>();
            app.CreateForm<TForm3>();
            app.CreateForm<TForm4>();
        } else {
            app.CreateForm<TInstF1>();
        }
        app.Run();
    } catch (...) {
        // A window that cannot even be made (no desktop): say so if possible.
        app.ShowException(std::current_exception());
    }
    app.DestroyForms();
    return app.ExitCode();
}
