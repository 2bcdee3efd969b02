// Program entry: one executable, two programs, chosen by its file name.
#include <string>

#include "common/win32.h"
#include "core/start_mode.h"
#include "installer/mainstu1.h"
#include "setup/Unit1.h"
#include "setup/Unit3.h"
#include "setup/Unit4.h"
#include "ui/application.h"

namespace {

// The full path of the running executable, however long.
std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace zirk;
    Application& app = App();
    try {
        if (StartModeForPath(Narrow(ModulePath())) == StartMode::Setup) {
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
    return 0;
}
