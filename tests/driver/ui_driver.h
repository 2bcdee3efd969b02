// Drives the built program from outside, as a user would: starts it under a
// chosen file name in a chosen folder, finds its windows by class or
// caption, reads their texts, clicks, sends keys, answers message boxes and
// looks at the pixels on the screen. Nothing here reaches inside the
// program: only window messages and the screen.
//
// Texts are Windows-1251 like in the program. Failures (a window that does
// not come, a button that is not there) throw DriverError, which GoogleTest
// reports with its text.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/handles.h"

namespace zirk::driver {

class DriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kDefaultTimeoutMs = 10000;

// An environment variable as 1251 text ("" when not set).
std::string Env(const char* name);

// A started program. Killed when the object goes while it still runs, so a
// failed test leaves nothing behind.
class Process {
public:
    Process(UniqueHandle handle, DWORD id, std::string exePath);
    Process(Process&&) = default;
    Process& operator=(Process&&) = default;
    ~Process();

    DWORD Id() const noexcept { return id_; }
    HANDLE Handle() const noexcept { return handle_.Get(); }
    const std::string& ExePath() const noexcept { return exePath_; }
    bool Running() const;
    // The exit code, or nullopt when it still runs after timeoutMs.
    std::optional<DWORD> WaitExit(int timeoutMs = kDefaultTimeoutMs) const;
    void Kill();

private:
    UniqueHandle handle_;
    DWORD id_;
    std::string exePath_;
};

// Copies the built program (%ZIRK_EXE%, or source when given) into folder
// (created when missing) as exeName and starts it by that full path with
// the arguments. The current folder is cwd, or folder when cwd is empty.
// Give folder as a C:\ path: the program sees the path it was started by.
Process Start(const std::string& exeName, const std::string& folder, const std::string& args = "",
              const std::string& cwd = "", const std::string& source = "");
// Starts an existing program by its path.
Process StartExisting(const std::string& exePath, const std::string& args = "",
                      const std::string& cwd = "");

// Windows. pid 0 means any process.
std::string ClassName(HWND window);
std::string Text(HWND window);  // WM_GETTEXT, whole text
bool IsVisible(HWND window);
bool IsEnabled(HWND window);
RECT ScreenRect(HWND window);
RECT ClientScreenRect(HWND window);

std::vector<HWND> TopWindows(DWORD pid, bool visibleOnly = true);
// The first top-level window of pid whose class or caption is name.
HWND FindTopWindow(DWORD pid, std::string_view name, bool visibleOnly = true);
HWND WaitWindow(DWORD pid, std::string_view name, int timeoutMs = kDefaultTimeoutMs,
                bool visibleOnly = true);
// Waits until no visible top-level window of pid has that class or caption.
void WaitWindowGone(DWORD pid, std::string_view name, int timeoutMs = kDefaultTimeoutMs);

// All descendants, in creation order.
std::vector<HWND> Children(HWND parent);
// The first descendant with this class (empty: any) and text (nullopt: any).
HWND FindChild(HWND parent, std::string_view className,
               std::optional<std::string_view> text = std::nullopt);
// A BUTTON child whose caption is text ('&' ignored).
HWND FindButton(HWND parent, std::string_view caption);

// Input.
void Click(HWND button);                           // posts BM_CLICK
void Key(HWND window, UINT virtualKey);            // posts WM_KEYDOWN + WM_KEYUP
void KeyToFocus(HWND topWindow, UINT virtualKey);  // to the focused control of its thread
void AltF4(HWND topWindow);                        // as the keyboard sends it
void SetText(HWND window, std::string_view text);  // WM_SETTEXT, as a paste would
// The real mouse, as a user moves it: the pointer goes to a point given in
// the window's client coordinates, and whatever window lies under that
// point gets the move and the click.
void MovePointer(HWND window, POINT client);
void MouseClick(HWND window, POINT client);
// The cursor the pointer shows now. Handles of another process's cursors
// can be compared, not drawn or read: every process has its own handles,
// even for the system's cursors.
HCURSOR PointerCursor();
// Waits until the window's thread has handled what was posted before.
void Sync(HWND window);

// Lists, progress bars.
std::vector<std::string> ListBoxItems(HWND listBox);
int ProgressPosition(HWND progressBar);
std::pair<int, int> ProgressRange(HWND progressBar);

// Message boxes of the program (class "TMessageForm").
struct Dialog {
    HWND window = nullptr;
    std::string title;
    std::string text;
    std::vector<std::string> buttons;  // captions, left to right
};
Dialog ReadDialog(HWND window);
std::optional<Dialog> FindDialog(DWORD pid);
Dialog WaitDialog(DWORD pid, int timeoutMs = kDefaultTimeoutMs);
// Waits for a box, clicks the button with this caption and returns the box
// as it was.
Dialog AnswerDialog(DWORD pid, std::string_view buttonCaption, int timeoutMs = kDefaultTimeoutMs);

// Pixels, taken from the screen (colours cannot be asked across processes).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;  // row by row from the top
    COLORREF At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
Image CaptureWindow(HWND window);  // the whole window with its frame
Image CaptureClient(HWND window);  // the client area
COLORREF PixelColor(HWND window, int clientX, int clientY);
// Pixels of image within tolerance (per channel) of colour.
int CountColor(const Image& image, COLORREF colour, int tolerance = 40);
// The colour of the text in a control: the most frequent colour that is not
// the background (the most frequent of all); nullopt for a blank control.
std::optional<COLORREF> TextColor(HWND control);
void SavePng(const Image& image, const std::string& path);
// Saves the window (frame included) as a PNG.
void Screenshot(HWND window, const std::string& pngPath);
// %ZIRK_SHOTS%\name.png (the folder is created), or name.png in the
// current folder when the variable is not set.
std::string ShotPath(const std::string& name);

}  // namespace zirk::driver
