#include "core/uninstall_log.h"

#include <unordered_set>

#include "core/path_macros.h"
#include "core/text.h"

namespace zirk {

std::string UninstallLogPath(std::string_view installDir, std::string_view logName) {
    std::string path(installDir);
    path += "\\UNINST\\";
    path += logName;
    return path;
}

std::string UninstallLogHeader(const std::array<std::string, 4>& texts) {
    std::string line;
    for (const std::string& text : texts) {
        line += text;
        line += '|';
    }
    return line;
}

std::vector<std::string> InitialLogLines(const InstallParams& params, std::string_view installDir) {
    std::vector<std::string> lines{UninstallLogHeader(params.UninstallTexts)};
    for (const std::string& extra : params.UninstallExtras) {
        lines.push_back(ExpandInstallDir(extra, installDir));
    }
    return lines;
}

std::string JoinLogLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::vector<std::string> MergeUninstallLog(const std::vector<std::string>& existing,
                                           const std::vector<std::string>& logLines) {
    if (existing.empty()) {
        return logLines;
    }
    std::vector<std::string> merged = existing;
    std::unordered_set<std::string> present;
    for (const std::string& line : existing) {
        present.insert(UpperText(line));
    }
    for (std::size_t i = 1; i < logLines.size(); ++i) {
        if (present.insert(UpperText(logLines[i])).second) {
            merged.push_back(logLines[i]);
        }
    }
    return merged;
}

std::string UninstallLogContent(std::optional<std::string_view> existingBytes,
                                const std::vector<std::string>& logLines) {
    const std::string text =
        existingBytes ? JoinLogLines(MergeUninstallLog(
                            SplitTextLines(Cp1251OrUnicodeFileText(*existingBytes)), logLines))
                      : JoinLogLines(logLines);
    return Cp1251OrUnicodeFile(text);
}

}  // namespace zirk
