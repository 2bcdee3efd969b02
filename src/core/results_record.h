// Records of the results file "Results.qrx": the code page 866 conversion,
// the three header records the setup writes, the scrambled identity record
// and the random parts of a new header. Pure code; the file operations are in
// setup/results_file.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace zirk {

inline constexpr char kResultsFileName[] = "Results.qrx";

// Every record is one length byte followed by 78 text bytes.
inline constexpr std::size_t kRecordSize = 79;
inline constexpr std::size_t kRecordTextSize = 78;
inline constexpr std::size_t kHeaderRecords = 3;
inline constexpr std::size_t kHeaderSize = kHeaderRecords * kRecordSize;

// Record number the identity record is scrambled with.
inline constexpr int kIdentityRecordNumber = 2;

// Number of the owner record when none valid is stored.
inline constexpr int kDefaultResultsNumber = 10;

// Texts of the file are program text (UTF-8) outside this codec and its
// Windows-1251 form inside, which ToCp866 stores. A text with a letter that
// 1251 lacks cannot be stored: callers refuse it at input (FitsResultsFile);
// the codec throws std::invalid_argument for one that slips through.
bool FitsResultsFile(std::string_view text);
// The distinct letters of text that the file cannot store, in order.
std::string LettersResultsFileLacks(std::string_view text);

// Windows-1251 <-> code page 866 for the Cyrillic letters only; every other
// byte stays. Lossy on purpose, as the exercise collection reads it: a 1251
// character from 128 to 175 other than Ё is stored unchanged and comes back as
// the letter 64 codes higher.
std::string ToCp866(std::string_view text);
// Cuts the record text to 78 characters first.
std::string FromCp866(std::string_view recordText);

// A record of 79 bytes: length byte and the text cut to 78; the bytes after
// the text are zero.
std::string MakeRecord(std::string_view text);
// The text cut to 78 characters and padded with spaces to 78.
std::string PadRecordText(std::string_view text);
// The text of a record of 79 bytes; a length byte above 78 reads as 78.
std::string RecordText(std::string_view record);

std::string ScrambleRecord(std::string_view text, int recordNumber);

// One pass of the scrambler's shuffle and its inverse: even positions to the
// front in order, odd ones to the back reversed, the last of an odd length to
// the middle (a b c d e -> b d e c a).
std::string ShuffleText(std::string_view text);
std::string UnshuffleText(std::string_view text);

struct UnscrambledRecord {
    std::string text;  // the 1251 form; unchanged when the length is wrong
    bool valid = false;
};
UnscrambledRecord UnscrambleRecord(std::string_view recordText, int recordNumber);

// Fields of the owner record: owner, then "|", the number and the environment
// code ("ZIRK1").
struct OwnerFields {
    std::string owner;
    int number = kDefaultResultsNumber;
    std::string envCode;
};
// recordText is the stored text, in code page 866.
OwnerFields ParseOwnerRecord(std::string_view recordText);
// True for the numbers an owner record may hold: even, from 4 to 40.
bool IsValidResultsNumber(int number);
// The stored text of the owner record for these fields: code page 866,
// padded to 78.
std::string OwnerRecordText(const OwnerFields& fields);

// The owner record after stamping an environment code into the stored one:
// the stored owner, the given number when valid (else the stored one) and the
// code upper-cased.
std::string StampedOwnerRecordText(std::string_view storedText, int number,
                                   std::string_view envCode);

// An environment code split into its letters and its trailing number; the
// number is 1 when there are no digits or they read 0.
struct EnvironmentCode {
    std::string letters;
    int number = 0;
};
EnvironmentCode SplitEnvironmentCode(std::string_view code);

// The generator the setup seeds at start and draws the random parts of new
// headers from.
class RandomGenerator {
public:
    explicit RandomGenerator(std::uint64_t seed);
    static RandomGenerator SeededFromClock();

    // A value from 0 to n - 1, each equally likely; n > 0.
    std::uint32_t Below(std::uint32_t n);

private:
    std::mt19937_64 engine_;
};

// 16 decimal digits, each drawn uniformly.
std::string RandomDigits(RandomGenerator& random);

// The unscrambled identity text for an owner (the 1251 form, 76 characters).
std::string IdentityText(std::string_view owner, RandomGenerator& random);

// The folder record's text from the setup's folder (without its trailing
// backslash) in short form, or empty when the system gave none, and in long
// form: code page 866, padded to 78; 78 spaces when neither form fits (too
// long, or a letter the file cannot hold).
std::string FolderRecordText(std::string_view shortFolder, std::string_view longFolder);

// The three header records of a new results file (237 bytes): owner + suffix,
// the folder record text (from FolderRecordText), the scrambled identity.
std::string BuildResultsHeader(std::string_view owner, std::string_view suffix,
                               std::string_view folderRecordText, RandomGenerator& random);

// The owner name in an identity record of 79 bytes: 25 characters, trailing
// spaces included; empty when the record is not a valid identity record.
std::string IdentityOwner(std::string_view record);

}  // namespace zirk
