// The message that ends a copy of the samples into the working directory.
#pragma once

#include <string>
#include <vector>

namespace zirk {

// Up to this many names are listed; more are counted.
inline constexpr std::size_t kMaxListedSamples = 50;

struct SamplesReport {
    bool Error = false;  // shown as an error, else as information
    std::string Text;
};

// files: every sample file (relative path), in order; failedFolders and
// failedFiles: what could not be created or copied. A file kept because the
// user chose not to overwrite it is not a failure.
SamplesReport MakeSamplesReport(const std::vector<std::string>& files,
                                const std::vector<std::string>& failedFolders,
                                const std::vector<std::string>& failedFiles);

}  // namespace zirk
