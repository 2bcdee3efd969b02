/*
 * Drives another process's user interface from outside, through window handles, messages, mouse
 * input and pixels read off the screen. A caller starts a program, polls until a window or message
 * box of its process id turns up, and then acts on the returned handle. Text and list contents are
 * read with sent messages that throw DriverError when a window stays silent. Clicks and keys are
 * only queued, so those calls return before the program has reacted and the caller has to wait for
 * the effect. Handles are looked up afresh on each search and go stale when their window closes.
 */
#include "ui_driver.h"

#include <commctrl.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "common/files.h"
#include "common/win32.h"
#include "core/text.h"

namespace zirk::driver {

namespace {

// Generous: a loaded machine may keep a window busy for seconds. A window
// whose thread is busy is waited for like a user would wait (Wine calls a
// thread hung after five seconds without looking at its queue, which a
// program starting on a loaded machine can reach); one that stays silent
// this long fails the test.
constexpr UINT kSendTimeoutMs = 20000;

// Builds a text by appending (GCC 12 warns wrongly on "literal" + string).
template <typename... Parts>
std::string Join(const Parts&... parts) {
    // The fold appends the parts from left to right. Each must convert to std::string_view, so
    // numbers go through std::to_string first.
    std::string result;
    (result.append(std::string_view(parts)), ...);
    return result;
}
// Pause between two checks, and also the step in which WaitFor counts the time.
constexpr int kPollMs = 20;

// Windows copies the buffers of standard messages such as WM_GETTEXT between processes. Messages
// from WM_USER up, such as PBM_GETRANGE, get no such help, so no pointer may be passed with them.
LRESULT SendTimed(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    // Zero here means failure or timeout, not the window's answer. That arrives in result, so an
    // answer of 0 does not throw.
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs,
                             &result)) {
        throw DriverError(Join("window ", std::to_string(reinterpret_cast<std::uintptr_t>(window)),
                               " did not answer message ", std::to_string(message)));
    }
    return static_cast<LRESULT>(result);
}

// Reading the caption waits for the window's thread, so this can throw DriverError itself.
std::string Describe(HWND window) {
    return Join("\"", Text(window), "\" (", ClassName(window), ")");
}

// Turns a caption with access keys into what the user sees: "&Yes" gives "Yes" and "A && B" gives
// "A & B". A lone '&' at the very end is kept, as nothing follows it.
std::string WithoutAmpersands(std::string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;  // "&&" stands for one '&'
        }
        result += text[i];
    }
    return result;
}

DWORD ProcessOf(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return pid;
}

// The condition is checked before the first pause, so it runs at least once even with a timeout of
// 0. Only the pauses are counted, so a slow condition stretches the real wait. With timeoutMs 50
// the checks come after 0, 20, 40 and 60 ms of pauses.
template <typename Condition>
bool WaitFor(Condition condition, int timeoutMs) {
    for (int waited = 0;; waited += kPollMs) {
        if (condition()) {
            return true;
        }
        if (waited >= timeoutMs) {
            return false;
        }
        Sleep(kPollMs);
    }
}

// Reads the screen, not the window, so anything lying over the rectangle is in the picture too.
Image Capture(const RECT& rect) {
    Image image;
    image.width = std::max<LONG>(0, rect.right - rect.left);
    image.height = std::max<LONG>(0, rect.bottom - rect.top);
    // An empty rectangle gives an image without pixels, and no bitmap of size zero is asked for.
    if (image.width == 0 || image.height == 0) {
        return image;
    }
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, image.width, image.height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // CAPTUREBLT brings layered windows into the copy as well.
    BitBlt(memory, 0, 0, image.width, image.height, screen, rect.left, rect.top,
           SRCCOPY | CAPTUREBLT);
    // GetDIBits requires that the bitmap is not selected into a device context, so it is taken out
    // first.
    SelectObject(memory, old);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // At 32 bits a pixel the rows need no padding, so width times height elements hold exactly the
    // whole picture.
    std::vector<std::uint32_t> bgra(static_cast<std::size_t>(image.width) * image.height);
    GetDIBits(memory, bitmap, 0, image.height, bgra.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    image.pixels.resize(bgra.size());
    for (std::size_t i = 0; i < bgra.size(); ++i) {
        const std::uint32_t p = bgra[i];
        // The DIB holds 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so red and blue change places:
        // 0x00FF8000 becomes RGB(255, 128, 0), which is 0x000080FF.
        image.pixels[i] = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    return image;
}

// Lets the window paint what it has to before its pixels are read.
void Settle(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Sync(window);
    // A sent message can overtake posted ones, so one Sync does not prove that the queue is empty.
    // The pause gives remaining work time to reach the screen, and the second Sync waits if the
    // thread is busy with it.
    Sleep(100);
    Sync(window);
}

// PNG stores numbers with the highest byte first: 0x00000102 is written as 00 00 01 02.
void PutBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

// The length counts the data alone, but the checksum covers type and data together, hence the
// joined copy. The type must have four characters.
void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    PutBigEndian(out,
                 static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                  static_cast<uInt>(typed.size()))));
}

}  // namespace

std::string Env(const char* name) {
    wchar_t buffer[32768];
    const DWORD length = GetEnvironmentVariableW(Wide(name).c_str(), buffer, 32768);
    // On success the length leaves out the terminator; for a buffer that is too small it is the
    // size needed. An unset, empty or overlong variable all give an empty string, so callers
    // cannot tell them apart.
    if (length == 0 || length >= 32768) {
        return std::string();
    }
    return Narrow(std::wstring_view(buffer, length));
}

// ---- processes

Process::Process(UniqueHandle handle, DWORD id, std::string exePath)
    : handle_(std::move(handle)), id_(id), exePath_(std::move(exePath)) {}

// A program still running is ended with its object, so a test that leaves early by an exception
// does not leave it behind.
Process::~Process() {
    if (Running()) {
        Kill();
    }
}

bool Process::Running() const {
    // With a timeout of 0 this only asks: WAIT_TIMEOUT means the process has not ended yet.
    return handle_.Valid() && WaitForSingleObject(handle_.Get(), 0) == WAIT_TIMEOUT;
}

// Gives nothing both on timeout and without a valid handle. A timeoutMs of -1 turns into INFINITE
// through the cast.
std::optional<DWORD> Process::WaitExit(int timeoutMs) const {
    if (!handle_.Valid() ||
        WaitForSingleObject(handle_.Get(), static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    // Read only after the process has ended; before that the code would be STILL_ACTIVE, which is
    // also a possible exit code.
    DWORD code = 0;
    GetExitCodeProcess(handle_.Get(), &code);
    return code;
}

void Process::Kill() {
    if (handle_.Valid()) {
        TerminateProcess(handle_.Get(), 255);
        // TerminateProcess only starts the ending. The wait lets the process really go, for at
        // most five seconds, before the caller carries on.
        WaitForSingleObject(handle_.Get(), 5000);
    }
}

Process StartExisting(const std::string& exePath, const std::string& args, const std::string& cwd) {
    // The quotes keep a path with spaces together as the first argument. The text in args is
    // appended as it is, so the caller quotes its own arguments.
    std::wstring commandLine = L"\"" + Wide(exePath) + L"\"";
    if (!args.empty()) {
        commandLine += L" " + Wide(args);
    }
    const std::wstring folder = Wide(cwd);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer, not a
    // constant. With an empty cwd the program inherits the driver's current directory.
    if (!CreateProcessW(Wide(exePath).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        throw DriverError(
            Join("cannot start ", exePath, ", error ", std::to_string(GetLastError())));
    }
    CloseHandle(info.hThread);
    // Windows are looked for only after the program is ready for input.
    WaitForInputIdle(info.hProcess, 5000);
    // Reached even if the wait for input idle failed or ran out; a slow start is left to the time
    // limits of the window searches.
    return Process(UniqueHandle(info.hProcess), info.dwProcessId, exePath);
}

// Runs a copy: the file source, or the one named by ZIRK_EXE if source is empty, is put into
// folder as exeName and started there. Without a cwd, folder is also the current directory.
Process Start(const std::string& exeName, const std::string& folder, const std::string& args,
              const std::string& cwd, const std::string& source) {
    const std::string from = source.empty() ? Env("ZIRK_EXE") : source;
    if (from.empty()) {
        throw DriverError("ZIRK_EXE is not set");
    }
    if (!ForceDirectories(folder)) {
        throw DriverError(Join("cannot create ", folder));
    }
    const std::string exePath = folder + "\\" + exeName;
    if (!CopyFileOver(from, exePath)) {
        throw DriverError(Join("cannot copy ", from, " to ", exePath));
    }
    return StartExisting(exePath, args, cwd.empty() ? folder : cwd);
}

// ---- windows

std::string ClassName(HWND window) {
    wchar_t name[256];
    const int length = GetClassNameW(window, name, 256);
    // A failed call returns 0, for instance for a window closed since it was listed, and gives an
    // empty name.
    return Narrow(std::wstring_view(name, static_cast<std::size_t>(std::max(length, 0))));
}

// Sends WM_GETTEXT itself because GetWindowTextW does not fetch the text of a control in another
// process.
std::string Text(HWND window) {
    const auto length = static_cast<std::size_t>(SendTimed(window, WM_GETTEXTLENGTH, 0, 0));
    // WM_GETTEXTLENGTH leaves out the terminator, but the size passed with WM_GETTEXT includes it,
    // hence one more element.
    std::wstring text(length + 1, L'\0');
    const auto copied = static_cast<std::size_t>(
        SendTimed(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    // The text may have changed between the two messages, so the shorter of both lengths counts.
    text.resize(std::min(copied, length));
    return Narrow(text);
}

bool IsVisible(HWND window) {
    return IsWindowVisible(window) != 0;
}

bool IsEnabled(HWND window) {
    return IsWindowEnabled(window) != 0;
}

RECT ScreenRect(HWND window) {
    // Stays all zero if the window is gone, which Capture turns into an empty image.
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

RECT ClientScreenRect(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    // GetClientRect counts from the client area's own corner, so both corners are mapped to the
    // screen.
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    MapWindowPoints(window, nullptr, corners, 2);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

namespace {

// Carries the filter into CollectTop and the hits back out, through the callback's LPARAM. A pid
// of 0 stands for every process.
struct TopSearch {
    DWORD pid;
    bool visibleOnly;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectTop(HWND window, LPARAM param) {
    auto& s = *reinterpret_cast<TopSearch*>(param);
    if ((s.pid == 0 || ProcessOf(window) == s.pid) && (!s.visibleOnly || IsWindowVisible(window))) {
        s.found.push_back(window);
    }
    // Returning FALSE would stop the enumeration at this window.
    return TRUE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

}  // namespace

std::vector<HWND> TopWindows(DWORD pid, bool visibleOnly) {
    TopSearch search{pid, visibleOnly, {}};
    EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The name may be a window class or a caption, compared exactly. Classes are tried on all windows
// first, so a class match wins over a caption match found earlier in the list.
HWND FindTopWindow(DWORD pid, std::string_view name, bool visibleOnly) {
    for (HWND window : TopWindows(pid, visibleOnly)) {
        if (ClassName(window) == name) {
            return window;
        }
    }
    // Captions only then: reading one waits for the window's thread.
    for (HWND window : TopWindows(pid, visibleOnly)) {
        try {
            if (Text(window) == name) {
                return window;
            }
        } catch (const DriverError&) {
            // busy or gone: not this one
        }
    }
    return nullptr;
}

HWND WaitWindow(DWORD pid, std::string_view name, int timeoutMs, bool visibleOnly) {
    HWND found = nullptr;
    if (!WaitFor([&] { return (found = FindTopWindow(pid, name, visibleOnly)) != nullptr; },
                 timeoutMs)) {
        std::string seen;
        // Hidden windows are listed even when only visible ones were wanted, so the message shows
        // a window that exists but was not shown.
        for (HWND window : TopWindows(pid, false)) {
            seen += Join(" ", Describe(window), IsWindowVisible(window) ? "" : "[hidden]");
        }
        throw DriverError(Join("no window ", name, " of process ", std::to_string(pid), " within ",
                               std::to_string(timeoutMs), " ms; windows:", seen));
    }
    return found;
}

// Only visible windows are searched, so a window that was merely hidden counts as gone.
void WaitWindowGone(DWORD pid, std::string_view name, int timeoutMs) {
    if (!WaitFor([&] { return FindTopWindow(pid, name, true) == nullptr; }, timeoutMs)) {
        throw DriverError(
            Join("window ", name, " still there after ", std::to_string(timeoutMs), " ms"));
    }
}

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> found;
    // Goes down through all levels, so controls nested inside panels are found too, not just
    // direct children.
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&found));
    return found;
}

// An empty className fits every class and a missing text fits every text, whereas an empty text
// fits only a child without one. The class is checked first, so texts of other classes are not
// asked for.
HWND FindChild(HWND parent, std::string_view className, std::optional<std::string_view> text) {
    for (HWND child : Children(parent)) {
        if ((className.empty() || EqualsNoCase(ClassName(child), className)) &&
            (!text || Text(child) == *text)) {
            return child;
        }
    }
    return nullptr;
}

HWND FindButton(HWND parent, std::string_view caption) {
    // Both captions lose their access key marks, so "OK" finds "&OK". A real '&' must therefore be
    // doubled: the button showing "A & B" is found with "A && B".
    const std::string wanted = WithoutAmpersands(caption);
    for (HWND child : Children(parent)) {
        if (EqualsNoCase(ClassName(child), "Button") && WithoutAmpersands(Text(child)) == wanted) {
            return child;
        }
    }
    return nullptr;
}

// ---- input

void Click(HWND button) {
    // Posted, not sent: a click that opens a modal box would otherwise return only after the box
    // had closed, and the driver could not answer it.
    if (!PostMessageW(button, BM_CLICK, 0, 0)) {
        throw DriverError(Join("cannot click ", Describe(button)));
    }
}

void Key(HWND window, UINT virtualKey) {
    // The low word is the repeat count, 1, and the scan code starts at bit 16. Bits 30 and 31 mark
    // the release. For Enter, scan code 0x1C, that makes 0x001C0001 down and 0xC01C0001 up.
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(window, WM_KEYDOWN, virtualKey, 1 | scan);
    PostMessageW(window, WM_KEYUP, virtualKey, static_cast<LPARAM>(1 | scan | 0xC0000000u));
}

// Keyboard focus belongs to a thread, and GetFocus sees only the caller's own, so the window's
// thread is asked. If nothing has the focus, the key goes to topWindow.
void KeyToFocus(HWND topWindow, UINT virtualKey) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    HWND target = topWindow;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(topWindow, nullptr), &info) &&
        info.hwndFocus != nullptr) {
        target = info.hwndFocus;
    }
    Key(target, virtualKey);
}

void AltF4(HWND topWindow) {
    // Bit 29: the Alt key is down, as the keyboard reports Alt+F4.
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(VK_F4, MAPVK_VK_TO_VSC)) << 16;
    // No Alt key is really pressed; the default window procedure turns this message into the
    // command to close the window.
    PostMessageW(topWindow, WM_SYSKEYDOWN, VK_F4, 1 | scan | (1 << 29));
    PostMessageW(topWindow, WM_SYSKEYUP, VK_F4,
                 static_cast<LPARAM>(1 | scan | (1 << 29) | 0xC0000000u));
}

void MovePointer(HWND window, POINT client) {
    // Real mouse input goes to whatever lies under the pointer, so the top-level window has to
    // come to the front first. Windows may refuse that, and the result is not checked.
    SetForegroundWindow(GetAncestor(window, GA_ROOT));
    if (!ClientToScreen(window, &client) || !SetCursorPos(client.x, client.y)) {
        throw DriverError(Join("cannot move the pointer over ", Describe(window)));
    }
}

void MouseClick(HWND window, POINT client) {
    MovePointer(window, client);
    INPUT clicks[2] = {};
    clicks[0].type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    clicks[1].type = INPUT_MOUSE;
    clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    // Both events go in with one call, so no other input can come between press and release. The
    // return value counts events accepted, not clicks handled.
    if (SendInput(2, clicks, sizeof(INPUT)) != 2) {
        throw DriverError(Join("cannot click into ", Describe(window)));
    }
}

// Asks for the pointer shown on the screen, whichever process set it; GetCursor would not know
// another process's pointer.
HCURSOR PointerCursor() {
    CURSORINFO info{};
    info.cbSize = sizeof info;
    return GetCursorInfo(&info) ? info.hCursor : nullptr;
}

void SetText(HWND window, std::string_view text) {
    const std::wstring wide = Wide(text);
    SendTimed(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

// WM_NULL does nothing, but its answer shows that the thread is handling messages. Unlike
// SendTimed this ignores a failure, so a window that has closed meanwhile does not throw.
void Sync(HWND window) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &result);
}

// ---- lists

std::vector<std::string> ListBoxItems(HWND listBox) {
    std::vector<std::string> items;
    // LB_ERR is -1, so a failed count skips the loop and gives an empty list.
    const auto count = SendTimed(listBox, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto length = SendTimed(listBox, LB_GETTEXTLEN, i, 0);
        // LB_GETTEXT takes no buffer size, so the buffer must be made large enough beforehand,
        // terminator included.
        std::wstring text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
        const auto copied =
            SendTimed(listBox, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(std::clamp<LRESULT>(copied, 0, length)));
        items.push_back(Narrow(text));
    }
    return items;
}

int ProgressPosition(HWND progressBar) {
    return static_cast<int>(SendTimed(progressBar, PBM_GETPOS, 0, 0));
}

// Gives the low limit first, then the high one. They are asked for one by one because a PBRANGE
// pointer would mean nothing in the other process.
std::pair<int, int> ProgressRange(HWND progressBar) {
    return {static_cast<int>(SendTimed(progressBar, PBM_GETRANGE, TRUE, 0)),
            static_cast<int>(SendTimed(progressBar, PBM_GETRANGE, FALSE, 0))};
}

// ---- message boxes

Dialog ReadDialog(HWND window) {
    Dialog dialog;
    dialog.window = window;
    dialog.title = Text(window);
    for (HWND child : Children(window)) {
        if (EqualsNoCase(ClassName(child), "Static") &&
            (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) {
            const std::string text = Text(child);
            if (!text.empty()) {
                // Several text controls are joined by line breaks in the order of enumeration.
                dialog.text += dialog.text.empty() ? text : Join("\r\n", text);
            }
        }
    }
    // Left to right, as the user reads them.
    std::vector<std::pair<LONG, std::string>> ordered;
    for (HWND child : Children(window)) {
        if (EqualsNoCase(ClassName(child), "Button")) {
            ordered.emplace_back(ScreenRect(child).left, WithoutAmpersands(Text(child)));
        }
    }
    // Compares positions only; buttons with the same left edge keep their order instead of being
    // sorted by caption.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [left, caption] : ordered) {
        dialog.buttons.push_back(std::move(caption));
    }
    return dialog;
}

std::optional<Dialog> FindDialog(DWORD pid) {
    for (HWND window : TopWindows(pid, true)) {
        const std::string cls = ClassName(window);
        // "#32770" is the class of all standard Windows dialogs, so a visible dialog other than a
        // message box is taken as well. The first match wins.
        if (cls == "TMessageForm" || cls == "#32770") {
            return ReadDialog(window);
        }
    }
    return std::nullopt;
}

Dialog WaitDialog(DWORD pid, int timeoutMs) {
    std::optional<Dialog> dialog;
    if (!WaitFor([&] { return (dialog = FindDialog(pid)).has_value(); }, timeoutMs)) {
        std::string seen;
        for (HWND window : TopWindows(pid, true)) {
            seen += Join(" ", Describe(window));
        }
        throw DriverError(Join("no message box of process ", std::to_string(pid), " within ",
                               std::to_string(timeoutMs), " ms; visible windows:", seen));
    }
    return *dialog;
}

// Returns what the box said before the click, so it can be checked after the box has closed. The
// click is only posted: the box may still be open on return, and an immediate second call can find
// it again.
Dialog AnswerDialog(DWORD pid, std::string_view buttonCaption, int timeoutMs) {
    Dialog dialog = WaitDialog(pid, timeoutMs);
    HWND button = FindButton(dialog.window, buttonCaption);
    if (button == nullptr) {
        std::string buttons;
        for (const std::string& caption : dialog.buttons) {
            buttons += Join(" \"", caption, "\"");
        }
        throw DriverError(Join("the box \"", dialog.text, "\" has no button \"", buttonCaption,
                               "\"; it has", buttons));
    }
    Click(button);
    return dialog;
}

// ---- pixels

Image CaptureWindow(HWND window) {
    // Settles before the rectangle is read, so a move or resize done meanwhile is taken into
    // account.
    Settle(window);
    return Capture(ScreenRect(window));
}

Image CaptureClient(HWND window) {
    Settle(window);
    return Capture(ClientScreenRect(window));
}

COLORREF PixelColor(HWND window, int clientX, int clientY) {
    // Each call settles and captures the whole client area, which takes at least 100 ms. For many
    // pixels, capture once and read them from that image.
    const Image image = CaptureClient(window);
    if (clientX < 0 || clientY < 0 || clientX >= image.width || clientY >= image.height) {
        throw DriverError(Join("pixel ", std::to_string(clientX), ",", std::to_string(clientY),
                               " is outside the client area"));
    }
    return image.At(clientX, clientY);
}

// The tolerance holds for each channel alone: with 10, RGB(210, 10, 0) counts as RGB(200, 0, 0),
// but RGB(211, 0, 0) does not.
int CountColor(const Image& image, COLORREF colour, int tolerance) {
    const auto similar = [&](COLORREF p) {
        return std::abs(GetRValue(p) - GetRValue(colour)) <= tolerance &&
               std::abs(GetGValue(p) - GetGValue(colour)) <= tolerance &&
               std::abs(GetBValue(p) - GetBValue(colour)) <= tolerance;
    };
    return static_cast<int>(std::count_if(image.pixels.begin(), image.pixels.end(), similar));
}

// Takes the commonest colour as the background and the second as the text: of 900 white, 80 black
// and 20 grey pixels, black is returned. A control in a single colour, or without pixels, gives
// nothing.
std::optional<COLORREF> TextColor(HWND control) {
    const Image image = CaptureClient(control);
    std::map<COLORREF, int> counts;
    for (COLORREF p : image.pixels) {
        ++counts[p];
    }
    if (counts.size() < 2) {
        return std::nullopt;
    }
    std::vector<std::pair<int, COLORREF>> ranked;
    for (const auto& [colour, count] : counts) {
        ranked.emplace_back(count, colour);
    }
    // Reverse iterators sort the highest count to the front; equal counts are ordered by the
    // higher colour value.
    std::sort(ranked.rbegin(), ranked.rend());
    return ranked[1].second;
}

void SavePng(const Image& image, const std::string& path) {
    std::string raw;
    // Each row takes one filter byte and three bytes a pixel, so a picture of 2 by 2 needs 2 * (2
    // * 3 + 1) = 14 bytes.
    raw.reserve(static_cast<std::size_t>(image.height) * (image.width * 3 + 1));
    for (int y = 0; y < image.height; ++y) {
        raw += '\0';  // no filter
        for (int x = 0; x < image.width; ++x) {
            const COLORREF p = image.At(x, y);
            raw += static_cast<char>(GetRValue(p));
            raw += static_cast<char>(GetGValue(p));
            raw += static_cast<char>(GetBValue(p));
        }
    }
    // The worst case for this input. compress2 reads packedSize as the room available and
    // overwrites it with the size used, to which the string is then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  Z_BEST_SPEED) != Z_OK) {
        throw DriverError("cannot compress the picture");
    }
    packed.resize(packedSize);

    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(image.width));
    PutBigEndian(header, static_cast<std::uint32_t>(image.height));
    // The length is given because the literal contains zero bytes and would otherwise end at the
    // first one.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
    std::string png("\x89PNG\r\n\x1a\n", 8);
    // The order is fixed by the format: IHDR first, the pixel data next, and an empty IEND last.
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", std::string());

    // Replaces an existing file, but does not create the folder.
    UniqueHandle file(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file ||
        !WriteFile(file.Get(), png.data(), static_cast<DWORD>(png.size()), &written, nullptr) ||
        written != png.size()) {
        throw DriverError(Join("cannot write ", path));
    }
}

void Screenshot(HWND window, const std::string& pngPath) {
    SavePng(CaptureWindow(window), pngPath);
}

std::string ShotPath(const std::string& name) {
    const std::string folder = Env("ZIRK_SHOTS");
    // Without ZIRK_SHOTS the path is relative, so the picture lands in the driver's current
    // directory.
    if (folder.empty()) {
        return name + ".png";
    }
    // The result is not checked here; if the folder is missing, SavePng throws when it cannot
    // write the file.
    ForceDirectories(folder);
    return folder + "\\" + name + ".png";
}

}  // namespace zirk::driver
