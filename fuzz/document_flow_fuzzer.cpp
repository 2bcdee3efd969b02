// Any bytes as a document for the viewer: the flow never faults, and it
// loses no visible character (blanks may go, nothing else).
#include "core/document_flow.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

std::array<std::size_t, 256> Visible(std::string_view text) {
    std::array<std::size_t, 256> counts{};
    for (unsigned char c : text)
        if (c > ' ')
            ++counts[c];
    return counts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string flowed = zirk::FlowDocumentText(bytes);
    Check(Visible(flowed) == Visible(bytes));
    return 0;
}
