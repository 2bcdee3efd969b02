/*
 * Shows a text document in a resizable modal window. LoadDocument picks the file, puts its flowed
 * text into Memo1 and opens the window, and FormShow then moves focus and caret to the start.
 * FrameProc is attached from FormCreate until the destructor; it limits the size and keeps Button1
 * at the distance held in buttonMargin_.
 */
#include "installer/mainstu2.h"

#include <commctrl.h>

#include <string>

#include "common/files.h"
#include "common/handles.h"
#include "common/win32_error.h"
#include "core/document_flow.h"
#include "core/text.h"
#include "forms/tinstf2_layout.h"
#include "ui/application.h"

namespace zirk {

namespace {

constexpr UINT_PTR kFrameSubclass = 0x4632;  // "F2"
constexpr int kMinimumSize = 300;
// A document is a few pages of text; anything huge is not one.
constexpr std::uint64_t kDocumentLimit = 64ULL * 1024 * 1024;

}  // namespace

TInstF2::TInstF2() : Form(kTInstF2Layout) {}

TInstF2::~TInstF2() {
    // The window may be gone before the object. The procedure and id must match those given to
    // SetWindowSubclass.
    if (Handle() != nullptr && IsWindow(Handle())) {
        RemoveWindowSubclass(Handle(), &FrameProc, kFrameSubclass);
    }
}

void TInstF2::FormCreate() {
    // The viewer is 696 x 480 outside and keeps its button at the right edge
    // whatever its size; it never gets smaller than 300 x 300.
    buttonMargin_ = Panel1.Width() - (Button1.Left() + Button1.Width());
    // The margin is measured first, because SetBounds below causes a WM_SIZE that uses it.
    SetWindowSubclass(Handle(), &FrameProc, kFrameSubclass, reinterpret_cast<DWORD_PTR>(this));
    const int width = Scale(696);
    const int height = Scale(480);
    SetBounds((GetSystemMetrics(SM_CXSCREEN) - width) / 2,
              (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height);
}

void TInstF2::FormDpiChanged(int oldDpi) {
    // A margin of 10 at 96 dpi becomes 15 at 144.
    buttonMargin_ = RescaleLength(buttonMargin_, oldDpi, Dpi());
    Button1.SetLeft(Panel1.Width() - buttonMargin_ - Button1.Width());
}

LRESULT CALLBACK TInstF2::FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR, DWORD_PTR data) noexcept {
    auto* self = reinterpret_cast<TInstF2*>(data);
    if (message == WM_GETMINMAXINFO) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize.x = self->Scale(kMinimumSize);
        info->ptMinTrackSize.y = self->Scale(kMinimumSize);
        // Answered without the default handling, so the limits stay as set.
        return 0;
    }
    // Default handling goes first, so the button is placed after the form has dealt with its new
    // size.
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    if (message == WM_SIZE) {
        // FrameProc is noexcept, so an exception leaving it would end the program.
        Guarded([self] {
            self->Button1.SetLeft(self->Panel1.Width() - self->buttonMargin_ -
                                  self->Button1.Width());
        });
    }
    return result;
}

void TInstF2::LoadDocument(int kind, const InstallParams& params, const InstallerFolders& folders) {
    std::string file;
    if (kind == 1) {
        SetCaption(std::string("Описание ") + params.ProductKindGen +
                   std::string(" [файл readme.txt]"));
        file = folders.SourceDir + "\\readme.txt";
    } else {
        SetCaption(std::string("Лицензионное соглашение [файл license.txt]"));
        file = folders.SourceDir + "\\license.txt";
    }
    if (!FileExists(file)) {
        return;
    }
    Memo1.Clear();
    Memo1.SetText(FlowDocumentText(Cp1251OrUnicodeFileText(ReadWholeFile(file, kDocumentLimit))));
    ShowModal();
}

void TInstF2::FormShow() {
    Memo1.SetFocus();
    Memo1.CaretToStart();
}

void TInstF2::FormKeyPress(char& key) {
    if (key == '\x1B') {
        key = 0;
        Close();
    }
}

}  // namespace zirk
