// The windows' tables give positions, sizes and font heights in pixels of a
// 96-dots-per-inch display; on a denser display every length grows in
// proportion, so that a window keeps its size on the desk and its text
// stays readable.
#pragma once

#include <cstdint>

namespace zirk {

inline constexpr int kDesignDpi = 96;

// length * toDpi / fromDpi, rounded half away from zero (as the system's
// MulDiv rounds), so that a length and its negative scale alike.
constexpr int RescaleLength(int length, int fromDpi, int toDpi) {
    if (fromDpi <= 0 || toDpi <= 0 || fromDpi == toDpi) {
        return length;
    }
    const std::int64_t product = static_cast<std::int64_t>(length) * toDpi;
    const std::int64_t half = fromDpi / 2;
    return static_cast<int>(product >= 0 ? (product + half) / fromDpi
                                         : -((-product + half) / fromDpi));
}

// A length of the tables at a display of dpi dots per inch.
constexpr int ScaleToDpi(int length, int dpi) {
    return RescaleLength(length, kDesignDpi, dpi);
}

// The shortest length of the tables that is at least pixels long at dpi:
// what a text measured on the display needs in a table's units.
constexpr int DesignLengthCovering(int pixels, int dpi) {
    if (dpi <= 0 || pixels <= 0) {
        return pixels > 0 ? pixels : 0;
    }
    int length = static_cast<int>((static_cast<std::int64_t>(pixels) * kDesignDpi) / dpi);
    while (ScaleToDpi(length, dpi) < pixels) {
        ++length;
    }
    while (length > 0 && ScaleToDpi(length - 1, dpi) >= pixels) {
        --length;
    }
    return length;
}

}  // namespace zirk
