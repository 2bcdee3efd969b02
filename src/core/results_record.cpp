/*
 * Builds and reads the fixed-size records at the head of a results file. Text goes from UTF-8 to
 * 1251 and then to the 866 form that is stored, and reading takes the same way back. The header is
 * an owner record, a folder record and an identity record; the last is scrambled with a key made
 * from its record number and carries two check characters. Scrambling and unscrambling run the
 * same steps in opposite order, so a change to one side needs its mirror in the other.
 */
#include "core/results_record.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <optional>
#include <stdexcept>

#include "core/text.h"

namespace zirk {
namespace {

// The scrambler of the identity record. Every program that reads or writes
// results files must use exactly these values.
namespace scrambler {

constexpr std::int32_t kSeedP = 31337;
constexpr std::int32_t kSeedQ = 27183;

// Multipliers of one linear combination of P, Q, the record number v and the
// character sum S.
struct Multipliers {
    std::int32_t p, q, v, s;
};
constexpr Multipliers kFirstCheck{3, 5, 7, 11};
constexpr Multipliers kSecondCheck{13, 2, 17, 3};
// The key and the pass count leave out the character sum (s is 0), because a reader must compute
// both before it has the plain text.
constexpr Multipliers kKey{4093, -6151, 97, 0};
constexpr Multipliers kPasses{1, -1, 3, 0};

// Check characters therefore lie between 33 and 232, inside the range that gets shifted.
constexpr std::uint32_t kCheckModulus = 200;
constexpr std::uint32_t kCheckBase = 33;
// '0' is 48 and '9' is 57, so the actual shifts run from 4 to 13.
constexpr int kDigitOffset = 44;
constexpr std::uint32_t kPassModulus = 7;
constexpr std::uint32_t kPassBase = 3;

// Written at the end of every identity record; opaque to readers.
constexpr std::string_view kCodeText = "QX7-4RZ-K19T-80WMV";

// Check characters stay where the shift cannot carry them past 255.
static_assert(kCheckBase >= 32 && kCheckBase + kCheckModulus - 1 <= 241);
// Every key digit shifts by 1 to 14.
static_assert('0' - kDigitOffset >= 1 && '9' - kDigitOffset <= 14);
static_assert(kPassBase >= 1);
// The identity text takes 27 + 3 + 12 + 16 characters before this code; with 18 more it is 76,
// which leaves just the two places the check characters need.
static_assert(kCodeText.size() <= 18);

}  // namespace scrambler

constexpr std::size_t kFirstCheckPosition = 3;
constexpr std::size_t kSecondCheckPosition = 29;
constexpr unsigned kShiftedLow = 32;
// 241 plus the largest shift, 13, is 254, so a shifted byte does not wrap around. Bytes outside 32
// to 241 are stored unshifted.
constexpr unsigned kShiftedHigh = 241;

constexpr std::size_t kIdentityOwnerLength = 25;
constexpr std::size_t kIdentityOwnerEnd = 27;

unsigned char Byte(char c) {
    return static_cast<unsigned char>(c);
}

// 32-bit signed arithmetic with wrap-around; the magnitude of the result is
// taken unsigned, so it is never negative.
std::uint32_t Magnitude(const scrambler::Multipliers& m, std::int32_t v, std::int32_t s) {
    // The sum is kept unsigned because overflow of signed integers is undefined, while unsigned
    // arithmetic wraps as the format needs.
    std::uint32_t sum = 0;
    for (auto [factor, value] :
         {std::pair{m.p, scrambler::kSeedP}, std::pair{m.q, scrambler::kSeedQ}, std::pair{m.v, v},
          std::pair{m.s, s}})
        sum += static_cast<std::uint32_t>(factor) * static_cast<std::uint32_t>(value);
    const auto signedSum = static_cast<std::int32_t>(sum);
    // Negating the unsigned sum also works for the lowest value, whose magnitude 2147483648 does
    // not fit a signed 32-bit number.
    return signedSum < 0 ? 0u - sum : sum;
}

char CheckCharacter(const scrambler::Multipliers& m, int v, std::int32_t sum) {
    return static_cast<char>(Magnitude(m, v, sum) % scrambler::kCheckModulus +
                             scrambler::kCheckBase);
}

std::int32_t CodeSum(std::string_view text) {
    std::int32_t sum = 0;
    for (char c : text)
        sum += Byte(c);
    return sum;
}

// Ten decimal digits; short forms are filled at the front with 1, 2, 3...
std::string Key(int v) {
    std::string key = std::to_string(Magnitude(scrambler::kKey, v, 0));
    // For v = 1 the magnitude is 38940195; '1' and then '2' go to the front and give "2138940195".
    // No magnitude has more than ten digits.
    for (char digit = '1'; key.size() < 10; ++digit)
        key.insert(key.begin(), digit);
    return key.substr(key.size() - 10);
}

// Positions count from 1, so position 1 uses the second key digit and position 10 the first.
int Shift(const std::string& key, std::size_t position) {
    return Byte(key[position % 10]) - scrambler::kDigitOffset;
}

// Gives 3 to 9 passes: for v = 1 the magnitude is 4157, its remainder by 7 is 6, and the result is
// 9.
int Passes(int v) {
    return static_cast<int>(Magnitude(scrambler::kPasses, v, 0) % scrambler::kPassModulus +
                            scrambler::kPassBase);
}

// Inserts at a 1-based position; beyond the end appends; never grows past 78.
void InsertAt(std::string& text, std::size_t position, char c) {
    text.insert(std::min(position - 1, text.size()), 1, c);
    if (text.size() > kRecordTextSize)
        text.resize(kRecordTextSize);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Value of a run of decimal digits; -1 when empty or larger than any number
// that means something here.
int DigitsValue(std::string_view digits) {
    if (digits.empty())
        return -1;
    int value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        // Checking after each digit stops a long run before value can overflow.
        if (value > 1000000)
            return -1;
    }
    return value;
}

// Program text in the file's 1251 form, which ToCp866 then stores; callers
// refuse a text that does not fit before it gets here (FitsResultsFile).
std::string ResultsText1251(std::string_view text) {
    std::optional<std::string> bytes = Utf8ToCp1251(text);
    if (!bytes)
        throw std::invalid_argument("a results-file text holds a letter the file cannot store");
    return std::move(*bytes);
}

}  // namespace

bool FitsResultsFile(std::string_view text) {
    return Utf8ToCp1251(text).has_value();
}

std::string LettersResultsFileLacks(std::string_view text) {
    std::string lacking;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos + 1;
        // UTF-8 continuation bytes have the form 10xxxxxx, so this collects the whole letter
        // before it is tested.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        const std::string_view letter = text.substr(pos, end - pos);
        if (!FitsResultsFile(letter) && lacking.find(letter) == std::string::npos)
            lacking += letter;
        pos = end;
    }
    return lacking;
}

// The 1251 letters from 192 on are contiguous, but 866 splits them: 192-239 move to 128-175 and
// 240-255 to 224-239. The letters Ё and ё lie apart in both and are mapped singly; other bytes
// stay as they are.
std::string ToCp866(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        const unsigned char b = Byte(c);
        if (b >= 192 && b <= 239)
            c = static_cast<char>(b - 64);
        else if (b >= 240)
            c = static_cast<char>(b - 16);
        else if (b == 168)
            c = static_cast<char>(240);
        else if (b == 184)
            c = static_cast<char>(241);
    }
    return result;
}

std::string FromCp866(std::string_view recordText) {
    std::string result(recordText.substr(0, kRecordTextSize));
    for (char& c : result) {
        const unsigned char b = Byte(c);
        if (b >= 128 && b <= 175)
            c = static_cast<char>(b + 64);
        else if (b >= 224 && b <= 239)
            c = static_cast<char>(b + 16);
        else if (b == 240)
            c = static_cast<char>(168);
        else if (b == 241)
            c = static_cast<char>(184);
    }
    return result;
}

std::string MakeRecord(std::string_view text) {
    text = text.substr(0, kRecordTextSize);
    std::string record(kRecordSize, '\0');
    // The first byte holds the text's length; what the text does not fill stays zero.
    record[0] = static_cast<char>(text.size());
    std::copy(text.begin(), text.end(), record.begin() + 1);
    return record;
}

std::string PadRecordText(std::string_view text) {
    std::string padded(text.substr(0, kRecordTextSize));
    padded.resize(kRecordTextSize, ' ');
    return padded;
}

std::string RecordText(std::string_view record) {
    if (record.empty())
        return {};
    // The length byte comes from the file and may exceed the text area, so it is capped; substr
    // then stops at the end of a short record.
    const std::size_t length = std::min<std::size_t>(Byte(record[0]), kRecordTextSize);
    return std::string(record.substr(1, length));
}

// Characters at even places go to the front in order, those at odd places to the back in reverse,
// and an odd last one to the middle: "ABCDE" becomes "BDECA".
std::string ShuffleText(std::string_view t) {
    const std::size_t length = t.size();
    const std::size_t half = length / 2;
    std::string u(length, ' ');
    for (std::size_t j = 1; j <= half; ++j) {
        u[j - 1] = t[2 * j - 1];
        u[length - j] = t[2 * j - 2];
    }
    if (length % 2 != 0)
        u[half] = t[length - 1];
    return u;
}

// Undoes one ShuffleText pass, so "BDECA" becomes "ABCDE" again.
std::string UnshuffleText(std::string_view t) {
    const std::size_t length = t.size();
    const std::size_t half = length / 2;
    std::string u(length, ' ');
    for (std::size_t j = 1; j <= half; ++j) {
        u[2 * j - 2] = t[length - j];
        u[2 * j - 1] = t[j - 1];
    }
    if (length % 2 != 0)
        u[length - 1] = t[half];
    return u;
}

// The sum covers the 866 bytes before the check characters go in. The second check is inserted
// first, at 29, and the first one at 3 then pushes it to 30. The text should have 32 to 76
// characters: a shorter one is refused on reading, and a longer one loses characters the sum has
// counted.
std::string ScrambleRecord(std::string_view text, int recordNumber) {
    std::string t = ToCp866(text.substr(0, kRecordTextSize));
    const std::int32_t sum = CodeSum(t);
    InsertAt(t, kSecondCheckPosition, CheckCharacter(scrambler::kSecondCheck, recordNumber, sum));
    InsertAt(t, kFirstCheckPosition, CheckCharacter(scrambler::kFirstCheck, recordNumber, sum));

    const std::string key = Key(recordNumber);
    for (std::size_t i = 1; i <= t.size(); ++i) {
        const unsigned c = Byte(t[i - 1]);
        if (c >= kShiftedLow && c <= kShiftedHigh)
            t[i - 1] = static_cast<char>((c + Shift(key, i)) % 256);
    }
    for (int pass = Passes(recordNumber); pass > 0; --pass)
        t = ShuffleText(t);
    return t;
}

UnscrambledRecord UnscrambleRecord(std::string_view recordText, int recordNumber) {
    std::string t(recordText);
    // The lower bound also guarantees that both check positions exist when they are erased below.
    if (t.size() < 34 || t.size() > kRecordTextSize)
        return {t, false};

    for (int pass = Passes(recordNumber); pass > 0; --pass)
        t = UnshuffleText(t);
    const std::string key = Key(recordNumber);
    // Shifted bytes reach up to 254, so the range to shift back is wider than the one used for
    // writing.
    const unsigned highest = kShiftedHigh + ('9' - scrambler::kDigitOffset);
    for (std::size_t i = 1; i <= t.size(); ++i) {
        const unsigned c = Byte(t[i - 1]);
        if (c >= kShiftedLow && c <= highest)
            t[i - 1] = static_cast<char>((c + 256 - Shift(key, i)) % 256);
    }
    // Removing the first check brings the second from 30 back to 29, so this order must stay.
    const char first = t[kFirstCheckPosition - 1];
    t.erase(kFirstCheckPosition - 1, 1);
    const char second = t[kSecondCheckPosition - 1];
    t.erase(kSecondCheckPosition - 1, 1);

    const std::int32_t sum = CodeSum(t);
    const bool valid = first == CheckCharacter(scrambler::kFirstCheck, recordNumber, sum) &&
                       second == CheckCharacter(scrambler::kSecondCheck, recordNumber, sum);
    return {FromCp866(t), valid};
}

OwnerFields ParseOwnerRecord(std::string_view recordText) {
    const std::string text = Cp1251ToUtf8(Trim(FromCp866(recordText)));
    // The last bar separates, so an owner may contain bars itself. "Lab|12PC3" gives the owner
    // "Lab", the number 12 and the code "PC3".
    const std::size_t bar = text.rfind('|');
    if (bar == std::string::npos)
        return {text, kDefaultResultsNumber, {}};

    OwnerFields fields;
    fields.owner = text.substr(0, bar);
    std::size_t rest = bar + 1;
    const std::size_t digitsBegin = rest;
    while (rest < text.size() && IsDigit(text[rest]))
        ++rest;
    const int number = DigitsValue(std::string_view(text).substr(digitsBegin, rest - digitsBegin));
    // A missing, odd or out-of-range number falls back to the default instead of failing the whole
    // record.
    fields.number = IsValidResultsNumber(number) ? number : kDefaultResultsNumber;
    fields.envCode = UpperAscii(std::string_view(text).substr(rest));
    return fields;
}

bool IsValidResultsNumber(int number) {
    return number >= 4 && number <= 40 && number % 2 == 0;
}

std::string OwnerRecordText(const OwnerFields& fields) {
    // Owner, bar, number and code must fit kRecordTextSize together, as padding also cuts whatever
    // lies beyond it.
    return PadRecordText(ToCp866(ResultsText1251(
        fields.owner + "|" + std::to_string(fields.number) + UpperAscii(fields.envCode))));
}

std::string StampedOwnerRecordText(std::string_view storedText, int number,
                                   std::string_view envCode) {
    OwnerFields fields = ParseOwnerRecord(storedText);
    // An invalid number keeps the stored one, whereas the environment code is replaced in every
    // case, even by an empty one.
    if (IsValidResultsNumber(number))
        fields.number = number;
    fields.envCode = envCode;
    return OwnerRecordText(fields);
}

EnvironmentCode SplitEnvironmentCode(std::string_view code) {
    std::size_t letters = code.size();
    while (letters > 0 && IsDigit(code[letters - 1]))
        --letters;
    // "PC12" gives "PC" and 12. Without digits, or with 0 or a number above 1000000, the value is
    // 1.
    const int value = DigitsValue(code.substr(letters));
    return {std::string(code.substr(0, letters)), value > 0 ? value : 1};
}

RandomGenerator::RandomGenerator(std::uint64_t seed) : engine_(seed) {}

RandomGenerator RandomGenerator::SeededFromClock() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch();
    return RandomGenerator(static_cast<std::uint64_t>(now.count()) ^
                           (static_cast<std::uint64_t>(ticks.count()) << 17));
}

std::uint32_t RandomGenerator::Below(std::uint32_t n) {
    // n must be at least 1, since 0 - 1 would wrap to the full 32-bit range.
    return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(engine_);
}

std::string RandomDigits(RandomGenerator& random) {
    std::string digits(16, '0');
    for (char& digit : digits)
        digit = static_cast<char>('0' + random.Below(10));
    return digits;
}

std::string IdentityText(std::string_view owner, RandomGenerator& random) {
    // A longer owner would push the tail past what the scrambler keeps and
    // make the record unreadable.
    std::string text = "T3" + ResultsText1251(owner).substr(0, kIdentityOwnerLength);
    // Padding to a fixed width puts the tail at the same offset for every owner, which
    // IdentityOwner relies on.
    text.resize(kIdentityOwnerEnd, ' ');
    text += std::to_string(100 + random.Below(900));
    text += std::string(12, ' ');
    text += RandomDigits(random);
    text += scrambler::kCodeText;
    return text;
}

std::string FolderRecordText(std::string_view shortFolder, std::string_view longFolder) {
    // A name the file cannot hold counts as one that does not fit: the
    // record says "unknown" rather than a wrong folder.
    std::optional<std::string> bytes = Utf8ToCp1251(shortFolder.empty() ? longFolder : shortFolder);
    // An empty short folder means the long one was already tried, so only a failed short name
    // leads to a second attempt.
    if (!bytes && !shortFolder.empty())
        bytes = Utf8ToCp1251(longFolder);
    if (!bytes || bytes->size() > kRecordTextSize)
        return std::string(kRecordTextSize, ' ');
    return PadRecordText(ToCp866(*bytes));
}

std::string BuildResultsHeader(std::string_view owner, std::string_view suffix,
                               std::string_view folderRecordText, RandomGenerator& random) {
    // The suffix is added after the conversion, so it must already be in the file's encoding, as
    // must folderRecordText.
    std::string header =
        MakeRecord(PadRecordText(ToCp866(ResultsText1251(owner)) + std::string(suffix)));
    header += MakeRecord(folderRecordText);
    header += MakeRecord(ScrambleRecord(IdentityText(owner, random), kIdentityRecordNumber));
    return header;
}

std::string IdentityOwner(std::string_view record) {
    // A length byte beyond the text area is refused here, where RecordText would merely cap it.
    if (record.size() < kRecordSize || Byte(record[0]) > kRecordTextSize)
        return {};
    const UnscrambledRecord identity = UnscrambleRecord(RecordText(record), kIdentityRecordNumber);
    if (!identity.valid || identity.text.size() < kIdentityOwnerEnd)
        return {};
    // Skips the two leading characters and takes the whole owner field, so a short owner comes
    // back with its padding blanks and a long one cut to 25 characters.
    return Cp1251ToUtf8(identity.text.substr(2, kIdentityOwnerLength));
}

}  // namespace zirk
