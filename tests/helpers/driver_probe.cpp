// Test helper: a small window for testing the UI driver itself. Top-level
// class "TDriverProbe", caption "Проба"; children in this order:
//   BUTTON "Открыть"    opens a Yes/No message box; the answer goes to the log
//   STATIC "Ошибка"     red text on yellow
//   STATIC "Готово"     black text on white
//   LISTBOX             "один", "два", "три"
//   msctls_progress32   range 0..135, position 40
//   EDIT                empty
//   STATIC (log)        "key <vk>" after a key, "answer <id>" after the box
// Closing the window ends the program with exit code 7.
#include <windows.h>

#include <commctrl.h>

#include <string>

namespace {

// The window procedure reads these handles and brushes, and main fills them before the window is
// first shown, so painting finds them set. Both run on the one thread, so nothing guards them.
HWND gLog = nullptr;
HWND gRed = nullptr;
HWND gBlack = nullptr;
HBRUSH gYellow = nullptr;
HBRUSH gWhite = nullptr;

void Log(const std::wstring& text) {
    SetWindowTextW(gLog, text.c_str());
}

// Commands other than a click on button 1, such as the edit's change notifications, are swallowed
// without a log entry.
LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == 1 && HIWORD(wParam) == BN_CLICKED) {
                // MessageBoxW runs its own message loop and returns only when the box closes, so
                // the log keeps its old text until then. Yes gives "answer 6", No "answer 7".
                const int answer =
                    MessageBoxW(window, L"Продолжить?", L"Вопрос", MB_YESNO | MB_ICONQUESTION);
                Log(L"answer " + std::to_wstring(answer));
            }
            return 0;
        case WM_KEYDOWN:
            // Keys come here only while the top-level window itself has the focus; with the focus
            // in the edit they go to the edit. F5 gives "key 116".
            Log(L"key " + std::to_wstring(wParam));
            return 0;
        case WM_CTLCOLORSTATIC: {
            const auto control = reinterpret_cast<HWND>(lParam);
            const auto dc = reinterpret_cast<HDC>(wParam);
            if (control == gRed) {
                SetTextColor(dc, RGB(255, 0, 0));
                SetBkColor(dc, RGB(255, 255, 0));
                // The background colour fills only behind the letters and the returned brush
                // paints the rest, so the two must match. The system does not free this brush,
                // which is why it is made once and kept.
                return reinterpret_cast<LRESULT>(gYellow);
            }
            if (control == gBlack) {
                SetTextColor(dc, RGB(0, 0, 0));
                SetBkColor(dc, RGB(255, 255, 255));
                return reinterpret_cast<LRESULT>(gWhite);
            }
            break;
        }
        case WM_DESTROY:
            PostQuitMessage(7);
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w,
           int h, int id) {
    // For a child window the menu parameter carries the control id, which comes back in the low
    // word of WM_COMMAND.
    HWND child =
        CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
    return child;
}

}  // namespace

int main() {
    // The progress bar's class must be registered before its window is created below.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    gYellow = CreateSolidBrush(RGB(255, 255, 0));
    gWhite = CreateSolidBrush(RGB(255, 255, 255));

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = ProbeProc;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"TDriverProbe";
    RegisterClassExW(&windowClass);
    HWND window = CreateWindowExW(0, L"TDriverProbe", L"Проба", WS_OVERLAPPEDWINDOW, 40, 40, 360,
                                  300, nullptr, nullptr, nullptr, nullptr);

    // Id 1 is the one ProbeProc tests for; change both together.
    Child(window, L"BUTTON", L"Открыть", BS_PUSHBUTTON, 10, 10, 100, 25, 1);
    gRed = Child(window, L"STATIC", L"Ошибка", 0, 10, 45, 150, 30, 2);
    gBlack = Child(window, L"STATIC", L"Готово", 0, 170, 45, 150, 30, 3);
    HWND list = Child(window, L"LISTBOX", L"", WS_BORDER, 10, 85, 150, 70, 4);
    for (const wchar_t* item : {L"один", L"два", L"три"}) {
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    HWND progress = Child(window, PROGRESS_CLASSW, L"", 0, 10, 165, 300, 16, 5);
    // The low limit goes in wParam and the high one in lParam; position 40 then fills about 30
    // percent.
    SendMessageW(progress, PBM_SETRANGE32, 0, 135);
    SendMessageW(progress, PBM_SETPOS, 40, 0);
    Child(window, L"EDIT", L"", WS_BORDER | ES_AUTOHSCROLL, 10, 190, 300, 22, 6);
    gLog = Child(window, L"STATIC", L"", 0, 10, 220, 300, 20, 7);

    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    MSG message;
    // Stops on WM_QUIT (0) and also on an error (-1).
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
