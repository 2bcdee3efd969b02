/*
 * Reads and edits ini text through one scan: FindKey returns byte offsets into the content,
 * IniValue cuts the value out at them, and WithIniValue rebuilds the text around them. Because
 * both use the same scan, they agree on which line holds a key. ParseProfileInt stands apart and
 * turns a value's text into a number.
 */
#include "core/ini_text.h"

#include <limits>

#include "core/text.h"

namespace zirk {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The reader's limit: 2047 characters and the terminator.
constexpr std::size_t kValueLimit = 2047;

// The profile functions' blanks; Ctrl+Z is one, as old editors end files with it.
bool IsIniBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\x1a';
}

std::string_view TrimIniBlanks(std::string_view text) {
    while (!text.empty() && IsIniBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsIniBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The start of the line after the one at begin: CR LF, LF and CR alone each
// end a line.
std::size_t LineAfter(std::string_view content, std::size_t begin) {
    const std::size_t end = content.find_first_of("\r\n", begin);
    if (end == npos) {
        return content.size();
    }
    if (content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n') {
        return end + 2;
    }
    return end + 1;
}

// Where a key stands in the content, or where it would go.
struct KeyPlace {
    bool sectionFound = false;
    std::size_t afterSection = 0;  // the start of the line after the section's last line
    bool keyFound = false;
    std::size_t valueBegin = npos;  // npos: the key's line has no "="
    std::size_t valueEnd = 0;       // the end of the line's text, blanks excluded
};

KeyPlace FindKey(std::string_view content, std::string_view section, std::string_view key) {
    section = TrimIniBlanks(section);
    key = TrimIniBlanks(key);
    KeyPlace place;
    bool inside = false;
    std::size_t next = 0;
    while (next < content.size()) {
        const std::size_t begin = next;
        next = LineAfter(content, begin);
        const std::string_view text = TrimIniBlanks(content.substr(begin, next - begin));
        if (text.empty()) {
            continue;
        }
        // The trimmed text is still a view into content, so the pointer difference is its offset
        // there.
        const std::size_t textBegin = static_cast<std::size_t>(text.data() - content.data());
        // The last bracket closes the name, so "[a]b]" names "a]b"; a line with "[" but no "]" is
        // treated as an ordinary key line.
        const std::size_t close = text.rfind(']');
        if (text.front() == '[' && close != npos) {
            if (inside) {
                break;  // only the first section of that name counts
            }
            const std::string_view name = TrimIniBlanks(text.substr(1, close - 1));
            inside = !name.empty() && EqualsNoCase(name, section);
            if (inside) {
                place.sectionFound = true;
                place.afterSection = next;
            }
            continue;
        }
        if (!inside) {
            continue;
        }
        // Moves on at each non-blank line of the section, so a new key goes in before the blank
        // lines that separate it from the next section.
        place.afterSection = next;
        const std::size_t equals = text.find('=');
        const std::string_view name = TrimIniBlanks(text.substr(0, equals));
        if (!EqualsNoCase(name, key)) {
            continue;
        }
        // The search ends at the first match even when that line has no "=": a later "key=1" in
        // the same section is not looked at.
        place.keyFound = true;
        place.valueEnd = textBegin + text.size();
        if (equals != npos) {
            place.valueBegin = textBegin + equals + 1;
            // For "key=" the begin and the end meet, which gives an empty value rather than a
            // missing one.
            while (place.valueBegin < place.valueEnd && IsIniBlank(content[place.valueBegin])) {
                ++place.valueBegin;
            }
        }
        return place;
    }
    return place;
}

}  // namespace

std::optional<int> ParseProfileInt(std::string_view value) {
    const std::string text = Trim(value);
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    int base = 10;
    if (pos < text.size() && text[pos] == '$') {
        base = 16;
        ++pos;
    } else if (pos + 1 < text.size() && text[pos] == '0' &&
               (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    }
    // Nothing follows the sign or the prefix: "", "-", "$" and "0x" all end here.
    if (pos == text.size()) {
        return std::nullopt;
    }
    // One more than the largest int, because the sign is applied only after the loop:
    // "-2147483648" has to pass the loop, while "2147483648" passes it too and is refused by the
    // last check. Testing after each digit also keeps number far from overflowing long long.
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    long long number = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        number = number * base + digit;
        if (number > kLimit) {
            return std::nullopt;
        }
    }
    if (negative) {
        number = -number;
    }
    if (number > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

std::optional<std::string> IniValue(std::string_view content, std::string_view section,
                                    std::string_view key) {
    const KeyPlace place = FindKey(content, section, key);
    if (!place.keyFound || place.valueBegin == npos) {
        return std::nullopt;
    }
    std::string_view value = content.substr(place.valueBegin, place.valueEnd - place.valueBegin);
    // The size test keeps a lone quote from matching itself as both ends. The blanks were trimmed
    // outside the quotes, so those inside them stay.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    // The limit counts the profile functions' 16-bit characters.
    const std::u16string units = Utf8ToUtf16(value);
    // A value within the limit is returned byte for byte; only a longer one takes the way through
    // UTF-16 and back.
    if (units.size() <= kValueLimit)
        return std::string(value);
    return Utf16ToUtf8(std::u16string_view(units).substr(0, kValueLimit));
}

std::string WithIniValue(std::string_view content, std::string_view section, std::string_view key,
                         std::string_view value) {
    while (!value.empty() && IsIniBlank(value.front())) {
        value.remove_prefix(1);
    }
    const KeyPlace place = FindKey(content, section, key);
    std::string result;
    if (place.keyFound) {
        // A key line without "=" keeps its text and gains "=" and the value: "key" becomes
        // "key=5". Otherwise the old value goes together with its quotes, and the blanks and line
        // break after it stay.
        const std::size_t cut = place.valueBegin == npos ? place.valueEnd : place.valueBegin;
        result.assign(content.substr(0, cut));
        if (place.valueBegin == npos) {
            result += '=';
        }
        result += value;
        result += content.substr(place.valueEnd);
        return result;
    }
    const std::size_t at = place.sectionFound ? place.afterSection : content.size();
    result.assign(content.substr(0, at));
    // The line before the insertion may be the file's last and have no line break: adding y=2
    // after an unfinished "x=1" would otherwise give "x=1y=2".
    if (!result.empty() && result.back() != '\n' && result.back() != '\r') {
        result += "\r\n";
    }
    if (!place.sectionFound) {
        result += '[';
        result += TrimIniBlanks(section);
        result += "]\r\n";
    }
    result += TrimIniBlanks(key);
    result += '=';
    result += value;
    result += "\r\n";
    result += content.substr(at);
    return result;
}

}  // namespace zirk
