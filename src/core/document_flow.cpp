#include "core/document_flow.h"

#include "core/text.h"

namespace zirk {
namespace {

bool StartsParagraph(std::string_view line, std::string_view trimmed) {
    if (line.empty()) {
        return true;
    }
    if (!trimmed.empty() && (trimmed.front() == '-' || trimmed.front() == '*')) {
        return true;
    }
    constexpr std::string_view kKeyword = "COPYRIGHT";
    return trimmed.size() >= kKeyword.size() &&
           UpperAscii(trimmed.substr(0, kKeyword.size())) == kKeyword;
}

}  // namespace

std::vector<std::string> SplitDocumentLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            lines.emplace_back(bytes.substr(pos));
            break;
        }
        lines.emplace_back(bytes.substr(pos, end - pos));
        pos = end + 1;
        if (bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n') {
            ++pos;
        }
    }
    return lines;
}

std::vector<std::string> FlowDocument(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    std::string pending;
    for (const std::string& line : lines) {
        const std::string trimmed = Trim(line);
        if (StartsParagraph(line, trimmed)) {
            if (!pending.empty()) {
                out.push_back(std::move(pending));
            }
            if (line.empty()) {
                out.emplace_back();
            }
            pending = line;
        } else if (pending.empty()) {
            pending = line;
        } else {
            pending += ' ';
            pending += trimmed;
        }
    }
    if (!pending.empty()) {
        out.push_back(std::move(pending));
    }
    return out;
}

std::string FlowDocumentText(std::string_view bytes) {
    std::string text;
    bool first = true;
    for (const std::string& line : FlowDocument(SplitDocumentLines(bytes))) {
        if (!first) {
            text += "\r\n";
        }
        text += line;
        first = false;
    }
    return text;
}

}  // namespace zirk
