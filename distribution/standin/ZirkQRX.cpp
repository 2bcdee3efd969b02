// The sample distribution kit's stand-in for the programming environment,
// ZirkQRX.exe: a window titled with the product's name that shows the file
// it was started with, so that the ".pas" association and the shortcuts can
// be seen to work, and says that it is a stand-in. Texts are UTF-16 here:
// this small program shares nothing with the installer.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace {

// Used both to register the class and to create the main window, so the two calls must keep naming
// the same text.
constexpr wchar_t kWindowClass[] = L"ZirkQRXStandIn";
constexpr int kMargin = 10;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 25;
constexpr std::size_t kShownBytes = 256 * 1024;
// Equals IDOK, so an Enter that IsDialogMessageW turns into IDOK closes the window just as a click
// does. The other two children have id 0, which WM_COMMAND ignores.
constexpr int kIdClose = 1;

// All the texts of the window, complete before any window exists; a failed read leaves body empty
// and is told in notice.
struct View {
    std::wstring title;
    std::wstring notice;  // what this program is, and what it was given
    std::wstring body;    // the file's text
};

struct Controls {
    HWND notice = nullptr;
    HWND body = nullptr;
    HWND close = nullptr;
    HFONT font = nullptr;
};

// Global because WindowProc and Layout receive only the window handle. The font has to be set
// before the first CreateChild call, which hands it to the new control.
Controls g_controls;

// Accepts both separators: "C:\Work/a.pas" gives "a.pas". A path without one comes back unchanged,
// and one that ends in a separator gives the empty text.
std::wstring FileNameOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The file as Windows-1251 text (what Pascal sources are written in), at
// most kShownBytes of it; false when it cannot be read.
bool ReadText(const std::wstring& path, std::wstring& text, bool& cut) {
    // Sharing for writing lets a file be shown while another program still has it open for
    // writing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    // One byte more than is shown tells a longer file from one that just fits: 262144 bytes read
    // means whole, 262145 means cut, and the extra byte is dropped below.
    std::string bytes(kShownBytes + 1, '\0');
    DWORD read = 0;
    const BOOL ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    if (!ok) {
        return false;
    }
    cut = read > kShownBytes;
    bytes.resize(cut ? kShownBytes : read);
    text.clear();
    // MultiByteToWideChar treats a zero length as an error, so an empty file skips it. The first
    // call measures and the second converts; with one byte per character the cut cannot split one.
    if (!bytes.empty()) {
        const int length =
            MultiByteToWideChar(1251, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        text.resize(static_cast<std::size_t>(length));
        MultiByteToWideChar(1251, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                            length);
    }
    // The edit control wants CR LF; files written on Unix have LF alone.
    std::wstring lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "a\nb\r\nc" becomes "a\r\nb\r\nc": only an LF without a CR before it gains one. The i ==
        // 0 test keeps a leading LF from looking before the text.
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) {
            lines += L'\r';
        }
        lines += text[i];
    }
    text.swap(lines);
    return true;
}

// Call it directly after the failure, since another Win32 call may replace the code.
// FormatMessageW allocates the buffer itself, which is why the pointer's address is passed and
// LocalFree releases it; with no message the result is empty.
std::wstring LastError() {
    wchar_t* message = nullptr;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, GetLastError(), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::wstring text = message != nullptr ? message : L"";
    LocalFree(message);
    // System messages end in a line break, which would leave a blank line in the notice.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
        text.pop_back();
    }
    return text;
}

// Looks at the first argument only. A file that cannot be read still gives a full view, with its
// path and the reason in the notice.
View EnvironmentView(const std::vector<std::wstring>& args) {
    View view;
    view.title = L"Zirk Studio";
    view.notice =
        L"Это заменитель среды программирования Zirk Studio из демонстрационного "
        L"дистрибутива, а не сама среда: он только показывает файл, с которым его запустили.";
    if (args.empty()) {
        view.notice += L"\r\n\r\nПрограмма запущена без файла.";
        return view;
    }
    const std::wstring& path = args.front();
    view.title += L" - " + FileNameOf(path);
    view.notice += L"\r\n\r\nФайл: " + path;
    bool cut = false;
    if (!ReadText(path, view.body, cut)) {
        view.notice += L"\r\nФайл прочитать не удалось: " + LastError();
    } else if (cut) {
        view.notice += L"\r\nПоказано только начало файла.";
    }
    return view;
}

// Notice and button keep their heights and the body takes the rest. For a 600 x 400 client area
// the width is 580, the body starts at 102 and is 253 high, and the button sits at 500, 365.
void Layout(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right - kMargin * 2;
    constexpr int kNoticeHeight = 82;
    MoveWindow(g_controls.notice, kMargin, kMargin, width, kNoticeHeight, TRUE);
    const int bodyTop = kMargin * 2 + kNoticeHeight;
    const int buttonTop = client.bottom - kMargin - kButtonHeight;
    MoveWindow(g_controls.body, kMargin, bodyTop, width, buttonTop - kMargin - bodyTop, TRUE);
    MoveWindow(g_controls.close, client.right - kMargin - kButtonWidth, buttonTop, kButtonWidth,
               kButtonHeight, TRUE);
}

// Cases that return have dealt with the message; those that break go on to DefWindowProcW.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    switch (message) {
        case WM_SIZE:
            Layout(window);
            return 0;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            // The limit is on the outer size, frame included. Layout needs 147 pixels of client
            // height besides the body, so a much smaller window would give the body a negative
            // height.
            info->ptMinTrackSize = POINT{360, 260};
            return 0;
        }
        case WM_COMMAND:
            // IDCANCEL is what IsDialogMessageW sends for Esc.
            if (LOWORD(wParam) == kIdClose || LOWORD(wParam) == IDCANCEL) {
                DestroyWindow(window);
            }
            return 0;
        // A read-only edit control asks for its colours with this message, not with
        // WM_CTLCOLOREDIT. The returned system brush is not ours to delete.
        case WM_CTLCOLORSTATIC:
            // The read-only text keeps a white page like an editor's.
            if (reinterpret_cast<HWND>(lParam) == g_controls.body) {
                SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
                return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
            }
            break;
        case WM_DESTROY:
            // Makes GetMessageW return 0, which ends the loop in wWinMain.
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The 10 x 10 size is provisional until Layout runs. For a child window the menu parameter carries
// the control's id.
HWND CreateChild(HWND parent, const wchar_t* className, const std::wstring& text, DWORD style,
                 int id) {
    HWND child = CreateWindowExW(0, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0,
                                 10, 10, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(g_controls.font), TRUE);
    return child;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    int count = 0;
    // The first argument is the program itself and is skipped. The strings live in one block, so
    // they are copied before LocalFree; a null result simply gives no arguments.
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> args;
    for (int i = 1; argv != nullptr && i < count; ++i) {
        args.emplace_back(argv[i]);
    }
    LocalFree(argv);

    const View view = EnvironmentView(args);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    windowClass.hIconSm = windowClass.hIcon;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kWindowClass;
    if (RegisterClassExW(&windowClass) == 0) {
        return 1;
    }

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    g_controls.font = CreateFontIndirectW(&metrics.lfMessageFont);

    // 600 x 400 is the client area. AdjustWindowRect moves left and top below zero, so the outer
    // size must be taken as differences.
    RECT frame{0, 0, 600, 400};
    constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
    AdjustWindowRect(&frame, kStyle, FALSE);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    HWND window = CreateWindowExW(0, kWindowClass, view.title.c_str(), kStyle,
                                  (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                                  (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                                  nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return 1;
    }
    // SS_NOPREFIX keeps an "&" in a path visible instead of underlining the next letter. The
    // creation order is also the Tab order.
    g_controls.notice = CreateChild(window, L"STATIC", view.notice, SS_LEFT | SS_NOPREFIX, 0);
    g_controls.body = CreateChild(window, L"EDIT", view.body,
                                  WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                                      ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_TABSTOP,
                                  0);
    g_controls.close =
        CreateChild(window, L"BUTTON", L"Закрыть", BS_DEFPUSHBUTTON | WS_TABSTOP, kIdClose);
    Layout(window);
    ShowWindow(window, show);
    UpdateWindow(window);
    SetFocus(g_controls.close);

    MSG message{};
    // Stops on 0 (WM_QUIT) and also on -1, an error. Messages that IsDialogMessageW handles, such
    // as Tab, Enter and Esc, must not be dispatched a second time.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // Deleted only after the loop, when the controls that draw with it are gone.
    DeleteObject(g_controls.font);
    return 0;
}
