// Any bytes as the installer's settings file and the setup's command line.
// The input's lines are the values the settings reader returns in order
// (a line "\x01" is a missing key); then the values are used the way the
// installer uses them when Install is pressed. The input is also an ini
// file's bytes (1251 or UTF-16LE with its mark): a value written into it
// reads back, writing it again changes nothing, and the text survives its
// file form.
#include "core/ini_text.h"
#include "core/install_params.h"
#include "core/setup_command_line.h"
#include "core/text.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

std::vector<std::string> Lines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        lines.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> lines =
        Lines(std::string_view(reinterpret_cast<const char*>(data), size));

    for (const std::string& line : lines) {
        const std::optional<int> number = zirk::ParseProfileInt(line);
        if (number)
            Check(zirk::ParseProfileInt(std::to_string(*number)) == number);
        zirk::ParseProfileFlag(line, true);
    }

    zirk::InstallParams params;
    zirk::InstallerFolders folders;
    folders.SourceDir = "C:\\Distrib";
    folders.ProgramFilesDir = lines.empty() ? "C:\\Program Files" : lines.front();
    zirk::FillProductParams(params, folders, "ZIRKInst.exe");
    zirk::ResetInstallerSettings(params);
    std::size_t next = 0;
    zirk::ApplyInstallerSettings(
        params,
        [&](std::string_view, std::string_view) -> std::optional<std::string> {
            if (next >= lines.size() || lines[next] == "\x01") {
                ++next;
                return std::nullopt;
            }
            return lines[next++];
        },
        folders.ProgramFilesDir);
    Check(params.ExcludeDirs.size() <= static_cast<std::size_t>(zirk::kMaxExcludeDirs));

    const std::vector<bool> checks = zirk::InitialComponentChecks(params);
    Check(checks.size() == params.ComponentDirs.size());
    zirk::BuildExcludedTopDirs(params, checks);
    zirk::ExpandForExtraction(params, params.IniInstallDir, folders.SourceDir);

    const std::string content = zirk::Cp1251OrUnicodeFileText(
        std::string_view(reinterpret_cast<const char*>(data), size));
    zirk::IniValue(content, "Main", "InstallDir");
    const std::string destination = "C:\\Zoë\\Программы 李";
    const std::string written = zirk::WithIniValue(content, "Main", "InstallDir", destination);
    Check(zirk::IniValue(written, "main", "INSTALLDIR") == destination);
    Check(zirk::WithIniValue(written, "Main", "InstallDir", destination) == written);
    Check(zirk::Cp1251OrUnicodeFileText(zirk::Cp1251OrUnicodeFile(written)) == written);

    // A directory argument's full path may be anything, the empty text too.
    const auto parsed = zirk::ParseSetupCommandLine(
        lines, [](std::string_view path) { return path.size() % 2 == 1; },
        [](std::string_view path) { return std::string(path.substr(0, path.size() % 3)); });
    Check(parsed.ImportDir.size() < 3);
    return 0;
}
