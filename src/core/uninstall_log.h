// The uninstall log read by the outside uninstaller: its first line carries
// the uninstaller's four texts, then one full path per line, CR LF after
// every line. A later installation into the same folder extends it. The
// file is Windows-1251, or UTF-16LE with a byte-order mark when a line holds
// a letter that 1251 lacks; either is read.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/install_journal.h"
#include "core/install_params.h"

namespace zirk {

// InstallDir\UNINST\{logName}
std::string UninstallLogPath(std::string_view installDir, std::string_view logName);

// The list beside the log of the folders a run made outside its
// destination (the log lists files only, and outside readers rely on it):
// the log's name with ".folders" for its extension
// (InstallDir\UNINST\zirk.log -> InstallDir\UNINST\zirk.folders).
std::string FolderListPath(std::string_view logPath);

// The four texts, each followed by "|".
std::string UninstallLogHeader(const std::array<std::string, 4>& texts);

// The log's lines when the extraction starts: the header, then the extra
// lines with %INSTALLDIR% expanded.
std::vector<std::string> InitialLogLines(const InstallParams& params, std::string_view installDir);

// Every line followed by CR LF.
std::string JoinLogLines(const std::vector<std::string>& lines);

// Extends an existing log: its lines stay as they are, header included; each
// line of this run's logLines from the second on that the log does not yet
// hold (compared without regard to case) is appended in order. An existing log without any
// line gets this run's lines whole, so the uninstaller still finds its texts.
std::vector<std::string> MergeUninstallLog(const std::vector<std::string>& existing,
                                           const std::vector<std::string>& logLines);

// The file's new bytes: logLines alone when there is no log yet, else the
// merge with the existing file's lines.
std::string UninstallLogContent(std::optional<std::string_view> existingBytes,
                                const std::vector<std::string>& logLines);

// The folders the journal's records say the run made (FolderMade) that are
// neither destination nor inside it, in order, each once.
std::vector<std::string> FoldersMadeOutside(const std::vector<JournalRecord>& records,
                                            std::string_view destination);

// The folder list's new bytes, one folder per line, in the log's encoding:
// an existing list's lines stay as they are, each of folders it does not yet
// hold (compared without regard to case) is appended in order.
std::string FolderListContent(std::optional<std::string_view> existingBytes,
                              const std::vector<std::string>& folders);

}  // namespace zirk
