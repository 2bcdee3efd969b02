/*
 * Builds the uninstall log and the folder list beside it, both as whole file contents rather than
 * as pieces to append. Existing bytes are decoded into lines, missing lines are added at the end,
 * and the result is joined and encoded again. The log and the list share this path through
 * AppendMissingLines; they differ in that the log's first line is a header. The list's input comes
 * from the journal by way of FoldersMadeOutside.
 */
#include "core/uninstall_log.h"

#include <unordered_set>

#include "core/path_macros.h"
#include "core/paths.h"
#include "core/text.h"

namespace zirk {

std::string UninstallLogPath(std::string_view installDir, std::string_view logName) {
    std::string path(installDir);
    path += "\\UNINST\\";
    path += logName;
    return path;
}

std::string FolderListPath(std::string_view logPath) {
    constexpr std::string_view kExtension = ".folders";
    std::string path = ReplaceExtension(logPath, kExtension);
    // A log named *.folders must not share its name with the list.
    if (EqualsNoCase(path, logPath)) {
        // The extension is added instead of replaced: "zirk.folders" gets the list
        // "zirk.folders.folders".
        path = std::string(logPath) + std::string(kExtension);
    }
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

namespace {

// existing, then each of added from its first line on that is not there
// yet (compared without regard to case).
std::vector<std::string> AppendMissingLines(const std::vector<std::string>& existing,
                                            const std::vector<std::string>& added,
                                            std::size_t first) {
    std::vector<std::string> merged = existing;
    std::unordered_set<std::string> present;
    for (const std::string& line : existing) {
        present.insert(UpperText(line));
    }
    for (std::size_t i = first; i < added.size(); ++i) {
        // The insert both tests and records a line, so one repeated within added is appended once
        // too. Duplicates already in existing stay, because merged starts as its full copy.
        if (present.insert(UpperText(added[i])).second) {
            merged.push_back(added[i]);
        }
    }
    return merged;
}

std::vector<std::string> ExistingLines(std::string_view bytes) {
    return SplitTextLines(Cp1251OrUnicodeFileText(bytes));
}

}  // namespace

std::vector<std::string> MergeUninstallLog(const std::vector<std::string>& existing,
                                           const std::vector<std::string>& logLines) {
    if (existing.empty()) {
        return logLines;
    }
    // The run's header never goes below the old one.
    return AppendMissingLines(existing, logLines, 1);
}

std::string UninstallLogContent(std::optional<std::string_view> existingBytes,
                                const std::vector<std::string>& logLines) {
    const std::string text =
        existingBytes ? JoinLogLines(MergeUninstallLog(ExistingLines(*existingBytes), logLines))
                      : JoinLogLines(logLines);
    // The encoding is chosen anew for the whole text: a single added line with a letter outside
    // 1251 turns the entire file, old lines included, into UTF-16LE.
    return Cp1251OrUnicodeFile(text);
}

std::vector<std::string> FoldersMadeOutside(const std::vector<JournalRecord>& records,
                                            std::string_view destination) {
    const std::string upperDestination = UpperText(RemoveTrailingBackslash(destination));
    // The closing backslash keeps a sibling from counting as inside: "C:\ZIRK2" does not start
    // with "C:\ZIRK\". The destination itself does not either, hence the separate equality test
    // below.
    const std::string inside = WithTrailingBackslash(upperDestination);
    std::vector<std::string> folders;
    std::unordered_set<std::string> seen;
    for (const JournalRecord& record : records) {
        if (record.kind != JournalKind::FolderMade) {
            continue;
        }
        const std::string upper = UpperText(RemoveTrailingBackslash(record.path));
        // The set is asked last, so it holds only outside folders; the list keeps the spelling of
        // the first record.
        if (upper != upperDestination && !upper.starts_with(inside) && seen.insert(upper).second) {
            folders.push_back(record.path);
        }
    }
    return folders;
}

std::string FolderListContent(std::optional<std::string_view> existingBytes,
                              const std::vector<std::string>& folders) {
    const std::vector<std::string> existing =
        existingBytes ? ExistingLines(*existingBytes) : std::vector<std::string>{};
    // A folder list has no header, so the merge starts at index 0, where the log starts at 1.
    return Cp1251OrUnicodeFile(JoinLogLines(AppendMissingLines(existing, folders, 0)));
}

}  // namespace zirk
