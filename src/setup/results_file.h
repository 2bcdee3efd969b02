// The results file "Results.qrx" on disk: its header of three 79-byte
// records, read, stamped with the environment code, created and deleted.
// Reads and stamps report by result code; creation throws InOutError.
// The read-only attribute of the file is cleared before every write, create
// and delete, so that a copy from a CD stays usable; reading leaves the file
// as it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/win32_error.h"
#include "core/results_record.h"

namespace zirk {

// Result codes of ReadResultsHeader and SetResultsEnvironment.
inline constexpr int kResultsOk = 0;
inline constexpr int kResultsNoFolder = -10;
inline constexpr int kResultsNoFile = -1;
inline constexpr int kResultsCannotOpen = -2;  // also: the write failed
inline constexpr int kResultsTooShort = -3;    // fewer than 3 records

// The file layer's I/O error: a results file could not be created or
// written. Guards show TypeName() and what() (the system's message).
class InOutError : public Win32Error {
public:
    InOutError(std::uint32_t code, std::string path);

    static constexpr const char* TypeName() noexcept { return "EInOutError"; }
    const std::string& Path() const noexcept { return path_; }

private:
    std::string path_;
};

struct ResultsHeader {
    int result = kResultsNoFile;
    std::string owner;
    int number = kDefaultResultsNumber;
    std::string envCode;
};

// The folder's results file; a backslash is put between them when the folder
// has none at its end.
std::string ResultsFilePath(std::string_view folder);

// Reads the owner record. An empty folder is the current directory; one
// trailing backslash is ignored. On any result but kResultsOk the fields are
// empty and the number is 10.
ResultsHeader ReadResultsHeader(std::string_view folder);

// Rewrites the owner record with the stored owner, the number (the given one
// when it is even from 4 to 40, else the stored one; pass 0 to keep it) and
// envCode upper-cased. The rest of the file stays.
int SetResultsEnvironment(std::string_view folder, int number, std::string_view envCode);

// The environment code of the folder's results file split into letters and
// number; empty and 0 when the header cannot be read.
EnvironmentCode ReadResultsEnvironment(std::string_view folder);

// The owner name of the identity record, 25 characters with trailing spaces;
// empty when the folder is empty, the file is missing, unopenable or short,
// or its identity record is damaged.
std::string ReadResultsOwner(std::string_view folder);

// Creates or replaces the folder's results file with the three header
// records: owner + suffix, the short form of setupDir and the scrambled
// identity of owner. Throws InOutError when the file cannot be created or
// written; records already written stay.
void CreateResultsFile(std::string_view folder, std::string_view owner, std::string_view suffix,
                       std::string_view setupDir, RandomGenerator& random);

// Deletes the folder's results file. True when it is gone afterwards; false
// for an empty folder, which deletes nothing.
bool DeleteResultsFile(std::string_view folder);

// Size in bytes; 0 when the file does not exist or cannot be opened.
std::uint64_t ResultsFileSize(std::string_view path);

// The system's short (8.3) form of an existing path; empty when the system
// gives none or none within 69 characters.
std::string ShortPathName(std::string_view path);

}  // namespace zirk
