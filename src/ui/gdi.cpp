/*
 * Resolves table colours and fonts to GDI handles, and draws and measures with them. SolidBrush
 * and CachedFont look in a map that lives as long as the process and create an object on a miss.
 * The maps own those handles, so callers borrow them and must not delete them. The maps hold no
 * lock, so calls belong on one thread.
 */
#include "ui/gdi.h"

#include <map>
#include <string>
#include <tuple>

#include "core/dpi_scale.h"

namespace zirk {

namespace {

// Owns one handle. Moving empties the source, so an object that passes through a temporary into a
// map is deleted once.
struct GdiObject {
    HGDIOBJ handle = nullptr;
    GdiObject() = default;
    explicit GdiObject(HGDIOBJ h) : handle(h) {}
    GdiObject(GdiObject&& other) noexcept : handle(other.handle) { other.handle = nullptr; }
    GdiObject& operator=(GdiObject&&) = delete;
    ~GdiObject() {
        if (handle != nullptr) {
            DeleteObject(handle);
        }
    }
};

using FontKey = std::tuple<std::string, int, unsigned>;  // name, height in pixels, style

std::map<Color, GdiObject>& Brushes() {
    static std::map<Color, GdiObject> brushes;
    return brushes;
}

std::map<FontKey, GdiObject>& Fonts() {
    static std::map<FontKey, GdiObject> fonts;
    return fonts;
}

}  // namespace

COLORREF ToColorRef(Color color) {
    // Default is 0xFFFFFFFF and has the high bit too, so it is tested first; otherwise it would be
    // read as system colour index 255.
    if (color == color::Default) {
        return GetSysColor(COLOR_BTNFACE);
    }
    if ((color & 0x80000000u) != 0) {
        return GetSysColor(static_cast<int>(color & 0xFF));
    }
    return static_cast<COLORREF>(color);
}

HBRUSH SolidBrush(Color color) {
    // System brushes belong to the system and stay out of the cache.
    if ((color & 0x80000000u) != 0 && color != color::Default) {
        return GetSysColorBrush(static_cast<int>(color & 0xFF));
    }
    auto& brushes = Brushes();
    auto found = brushes.find(color);
    if (found == brushes.end()) {
        found = brushes.emplace(color, GdiObject(CreateSolidBrush(ToColorRef(color)))).first;
    }
    return static_cast<HBRUSH>(found->second.handle);
}

// The key holds the scaled height, so one FontDesc at two densities can give two fonts. Colour is
// left out, as a font carries none.
HFONT CachedFont(const FontDesc& desc, int dpi) {
    FontKey key{desc.name != nullptr ? desc.name : "MS Sans Serif", ScaleToDpi(desc.height, dpi),
                desc.style};
    auto& fonts = Fonts();
    auto found = fonts.find(key);
    if (found == fonts.end()) {
        // A negative height asks for the character height; a positive one would mean the cell
        // height.
        HFONT font = CreateFontW(
            -std::get<1>(key), 0, 0, 0, (desc.style & kBold) ? FW_BOLD : FW_NORMAL,
            (desc.style & kItalic) ? TRUE : FALSE, (desc.style & kUnderline) ? TRUE : FALSE, FALSE,
            RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
            DEFAULT_PITCH | FF_DONTCARE, Wide(std::get<0>(key)).c_str());
        found = fonts.emplace(key, GdiObject(font)).first;
    }
    return static_cast<HFONT>(found->second.handle);
}

RECT FillBackground(HWND window, HDC dc, Color color) {
    RECT rect{};
    GetClientRect(window, &rect);
    FillRect(dc, &rect, SolidBrush(color));
    return rect;
}

void PaintText(HDC dc, std::wstring_view text, RECT rect, UINT format) {
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &rect, format);
}

SIZE MeasureText(HFONT font, std::string_view text, int maxWidth, bool noPrefix) {
    std::wstring wide = Wide(text);
    HDC dc = GetDC(nullptr);
    RECT rect{0, 0, maxWidth > 0 ? maxWidth : 0, 0};
    UINT format = DT_CALCRECT | DT_LEFT | DT_EXPANDTABS;
    if (maxWidth > 0) {
        format |= DT_WORDBREAK;
    }
    if (noPrefix) {
        format |= DT_NOPREFIX;
    }
    {
        // The inner scope puts the previous font back before the DC is released.
        SelectedObject selected(dc, font);
        // Empty text still measures one line high, with width 0.
        if (text.empty()) {
            TEXTMETRICW metrics{};
            GetTextMetricsW(dc, &metrics);
            rect.right = 0;
            rect.bottom = metrics.tmHeight;
        } else {
            DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &rect, format);
        }
    }
    ReleaseDC(nullptr, dc);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace zirk
