// Colours, brushes and fonts shared by all windows. Brushes and fonts are
// cached for the life of the process: forms are few and live as long.
#pragma once

#include <string_view>

#include "common/win32.h"
#include "ui/layout.h"

namespace zirk {

COLORREF ToColorRef(Color color);
HBRUSH SolidBrush(Color color);

// The font of a FontDesc with a name, always with the Cyrillic character
// set so that Russian shows whatever the system's code page is; its height
// is scaled from 96 dots per inch to dpi.
HFONT CachedFont(const FontDesc& desc, int dpi);

// Fills window's client area with color and returns that area.
RECT FillBackground(HWND window, HDC dc, Color color);

// DrawText of a wide text in the font and colours that dc holds.
void PaintText(HDC dc, std::wstring_view text, RECT rect, UINT format);

// An icon the program made or loaded for itself, destroyed with its owner.
class OwnedIcon {
public:
    OwnedIcon() = default;
    explicit OwnedIcon(HICON icon) : icon_(icon) {}
    ~OwnedIcon() { Reset(nullptr); }
    OwnedIcon(const OwnedIcon&) = delete;
    OwnedIcon& operator=(const OwnedIcon&) = delete;

    HICON Get() const { return icon_; }
    void Reset(HICON icon) {
        if (icon_ != nullptr) {
            DestroyIcon(icon_);
        }
        icon_ = icon;
    }

private:
    HICON icon_ = nullptr;
};

// Selects a font, brush or pen into a device context for as long as it
// lives, then puts the one before back.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~SelectedObject() { SelectObject(dc_, previous_); }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// Size of text drawn in font (DrawText rules: '&' prefixes unless
// noPrefix, line breaks; wrapping at maxWidth when it is > 0).
SIZE MeasureText(HFONT font, std::string_view text, int maxWidth, bool noPrefix);

}  // namespace zirk
