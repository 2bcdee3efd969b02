/*
 * Carries a program start between two instances as bytes. DecodeProgramStart undoes
 * EncodeProgramStart, so both must keep the order file, parameters, folder; IsSetupStartIn then
 * compares the result with the known folders, and ProgramCommandLine builds the line to run.
 */
#include "core/setup_handoff.h"

#include "core/text.h"

namespace zirk {

std::string EncodeProgramStart(const ProgramStart& start) {
    std::string bytes;
    for (const std::string* text : {&start.file, &start.parameters, &start.folder}) {
        bytes += *text;
        bytes += '\0';
    }
    return bytes;
}

std::optional<ProgramStart> DecodeProgramStart(std::string_view bytes) {
    std::vector<std::string> texts;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\0');
        // Bytes after the last zero spoil the whole message; empty texts are kept, so a start
        // without parameters still gives three.
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        texts.emplace_back(bytes.substr(0, end));
        bytes.remove_prefix(end + 1);
    }
    if (texts.size() != 3) {
        return std::nullopt;
    }
    for (const std::string& text : texts) {
        if (!IsValidUtf8(text)) {
            return std::nullopt;
        }
    }
    return ProgramStart{texts[0], texts[1], texts[2]};
}

bool IsSetupStartIn(const ProgramStart& start, const std::vector<std::string>& installDirs,
                    std::string_view setupExeName) {
    if (setupExeName.empty()) {
        return false;
    }
    for (const std::string& dir : installDirs) {
        // An empty folder is skipped, or a start with an empty folder and the file \name would
        // match it.
        if (!dir.empty() && EqualsNoCase(start.folder, dir) &&
            EqualsNoCase(start.file, dir + "\\" + std::string(setupExeName))) {
            return true;
        }
    }
    return false;
}

std::string ProgramCommandLine(const ProgramStart& start) {
    std::string line = "\"" + start.file + "\"";
    if (!start.parameters.empty()) {
        line += " " + start.parameters;
    }
    return line;
}

}  // namespace zirk
