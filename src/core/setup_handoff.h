// The setup program's start, handed from the elevated instance of the
// installer to the one that started it and waits without elevation: a
// program started elevated would not see the user's mapped drives, and
// with another account's password would run as that account.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zirk {

struct ProgramStart {
    std::string file;
    std::string parameters;
    std::string folder;

    bool operator==(const ProgramStart& other) const {
        return file == other.file && parameters == other.parameters && folder == other.folder;
    }
};

// Tells the waiting window that the data is a program start.
inline constexpr unsigned long kSetupStartData = 0x5A53u;

// The bytes sent: the three texts in UTF-8, each ended by a zero.
std::string EncodeProgramStart(const ProgramStart& start);
// nullopt unless the bytes are exactly three such texts.
std::optional<ProgramStart> DecodeProgramStart(std::string_view bytes);

// Whether the waiting instance starts what arrived: only the setup program
// (setupExeName) of one of the folders it may have been installed into,
// started in that folder. The arguments go to that program as they are.
bool IsSetupStartIn(const ProgramStart& start, const std::vector<std::string>& installDirs,
                    std::string_view setupExeName);

// The command line CreateProcess is given: the file quoted, then the
// arguments as the settings wrote them.
std::string ProgramCommandLine(const ProgramStart& start);

}  // namespace zirk
