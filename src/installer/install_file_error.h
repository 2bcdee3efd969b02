// A file the installation must write or read and cannot (a full disk,
// access refused, a file another program holds): not damaged data, but it
// ends the run in the same way, naming the file and the system's reason.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace zirk {

class InstallFileError : public std::runtime_error {
public:
    enum class Access { Write, Read };
    InstallFileError(std::string path, std::uint32_t code, Access access = Access::Write)
        : std::runtime_error((access == Access::Read ? "cannot read " : "cannot write ") + path),
          path_(std::move(path)),
          code_(code),
          access_(access) {}
    const std::string& Path() const noexcept { return path_; }
    std::uint32_t Code() const noexcept { return code_; }
    Access Operation() const noexcept { return access_; }

private:
    std::string path_;
    std::uint32_t code_;
    Access access_;
};

}  // namespace zirk
