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
// set so that Russian shows whatever the system's code page is.
HFONT CachedFont(const FontDesc& desc);

// The system's message font, Cyrillic.
HFONT MessageFont();

// Size of text1251 drawn in font (DrawText rules: '&' prefixes unless
// noPrefix, line breaks; wrapping at maxWidth when it is > 0).
SIZE MeasureText(HFONT font, std::string_view text1251, int maxWidth, bool noPrefix);

}  // namespace zirk
