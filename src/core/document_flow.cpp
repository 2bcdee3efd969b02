/*
 * Rejoins hard-wrapped lines in one pass, holding the paragraph being built in pending until a
 * line that starts a new one, or the end of the input, flushes it. FlowDocumentText splits the
 * bytes into lines, flows them and joins the result.
 */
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

std::vector<std::string> FlowDocument(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    std::string pending;
    for (const std::string& line : lines) {
        const std::string trimmed = Trim(line);
        if (StartsParagraph(line, trimmed)) {
            if (!pending.empty()) {
                out.push_back(std::move(pending));
            }
            // An empty line leaves pending empty as well, so the next line starts afresh: "a", "",
            // "b" give "a", "", "b".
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
    // A flag rather than a test of text, since the first flowed line may itself be empty and still
    // needs CR LF after it.
    bool first = true;
    for (const std::string& line : FlowDocument(SplitTextLines(bytes))) {
        if (!first) {
            text += "\r\n";
        }
        text += line;
        first = false;
    }
    return text;
}

}  // namespace zirk
