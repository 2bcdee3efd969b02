/*
 * Answers density questions through the per-window functions of user32 where the system has them,
 * and elsewhere through the desktop-wide calls, scaled by hand where needed. Functions() fills one
 * table of pointers on first use, and each public function tests its own pointer, so a system that
 * has only some of them still works. Scaling starts from SystemDpi(), the density the older calls
 * report their sizes for.
 */
#include "ui/dpi.h"

#include "core/dpi_scale.h"

namespace zirk {

namespace {

// Looked up once: importing them would keep the program from starting on
// the systems that lack them.
struct DpiFunctions {
    UINT(WINAPI* getDpiForWindow)(HWND) = nullptr;
    UINT(WINAPI* getDpiForSystem)() = nullptr;
    BOOL(WINAPI* adjustWindowRectExForDpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
    int(WINAPI* getSystemMetricsForDpi)(int, UINT) = nullptr;
    BOOL(WINAPI* systemParametersInfoForDpi)(UINT, UINT, void*, UINT, UINT) = nullptr;
};

template <class F>
void Find(HMODULE module, const char* name, F& function) {
    // A name the module lacks leaves function null, which is what the callers test for.
    function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const DpiFunctions& Functions() {
    static const DpiFunctions functions = [] {
        DpiFunctions found;
        // user32 is already loaded, so its handle is only looked up and must not be freed.
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        if (user32 != nullptr) {
            Find(user32, "GetDpiForWindow", found.getDpiForWindow);
            Find(user32, "GetDpiForSystem", found.getDpiForSystem);
            Find(user32, "AdjustWindowRectExForDpi", found.adjustWindowRectExForDpi);
            Find(user32, "GetSystemMetricsForDpi", found.getSystemMetricsForDpi);
            Find(user32, "SystemParametersInfoForDpi", found.systemParametersInfoForDpi);
        }
        return found;
    }();
    return functions;
}

}  // namespace

int SystemDpi() {
    if (Functions().getDpiForSystem != nullptr) {
        return static_cast<int>(Functions().getDpiForSystem());
    }
    static const int dpi = [] {
        HDC screen = GetDC(nullptr);
        const int found = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
        if (screen != nullptr) {
            ReleaseDC(nullptr, screen);
        }
        // A failed query falls back to the design density, so the result is never zero.
        return found > 0 ? found : kDesignDpi;
    }();
    return dpi;
}

int WindowDpi(HWND window) {
    if (window != nullptr && Functions().getDpiForWindow != nullptr) {
        const UINT dpi = Functions().getDpiForWindow(window);
        // Zero is the answer for an invalid window handle; the desktop's density then stands in.
        if (dpi != 0) {
            return static_cast<int>(dpi);
        }
    }
    return SystemDpi();
}

void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi) {
    // FALSE here and below means no menu bar is counted in the frame.
    if (Functions().adjustWindowRectExForDpi != nullptr &&
        Functions().adjustWindowRectExForDpi(&rect, style, FALSE, exStyle,
                                             static_cast<UINT>(dpi))) {
        return;
    }
    // The frame is the desktop's size here, which is the window's own.
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

int SystemMetricForDpi(int index, int dpi) {
    if (Functions().getSystemMetricsForDpi != nullptr) {
        return Functions().getSystemMetricsForDpi(index, static_cast<UINT>(dpi));
    }
    // For example, a metric of 17 on a desktop at 96 becomes 34 for a dpi of 192.
    return RescaleLength(GetSystemMetrics(index), SystemDpi(), dpi);
}

LOGFONTW MessageFontForDpi(int dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    bool found = false;
    if (Functions().systemParametersInfoForDpi != nullptr) {
        found = Functions().systemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics),
                                                       &metrics, 0, static_cast<UINT>(dpi)) != 0;
    }
    if (!found) {
        found = SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) != 0;
        if (found) {
            // Only this path rescales: the call above already answers for dpi, and scaling its
            // height again would count the density twice.
            metrics.lfMessageFont.lfHeight =
                RescaleLength(metrics.lfMessageFont.lfHeight, SystemDpi(), dpi);
        }
    }
    LOGFONTW font = metrics.lfMessageFont;
    if (!found) {
        font = LOGFONTW{};
        // A negative height asks for the character height without the internal leading; at twice
        // the design density this gives -22.
        font.lfHeight = -ScaleToDpi(11, dpi);
        font.lfWeight = FW_NORMAL;
        wcscpy(font.lfFaceName, L"MS Sans Serif");
    }
    font.lfCharSet = RUSSIAN_CHARSET;
    return font;
}

}  // namespace zirk
