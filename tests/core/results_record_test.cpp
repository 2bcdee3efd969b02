/*
 * Pins the bytes of the results file header from the bottom up: the letter mapping between code
 * pages 1251 and 866, the record with its length byte, the scrambler with its two check
 * characters, then the owner, folder and identity records that BuildResultsHeader joins. The
 * mapping and the scrambler work on 1251 bytes, while owner names and folders go in as UTF-8, so
 * some expected texts pass through W and others do not. Reading an identity record undoes the
 * writing in reverse order: length byte, scrambling, then layout. Scrambling and unscrambling must
 * be given the same record number.
 */
#include "core/results_record.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/text.h"

namespace zirk {
namespace {

// Lets a test spell bytes by their codes. Codes above 127 may turn negative where char is signed,
// so the results are compared as texts and not as numbers.
std::string Bytes(std::initializer_list<int> codes) {
    std::string text;
    for (int code : codes)
        text += static_cast<char>(code);
    return text;
}

// A text in the 1251 form the codec works on.
std::string W(std::string_view text) {
    // A literal that does not fit 1251 makes value() throw, so the test fails instead of comparing
    // a wrong text.
    return Utf8ToCp1251(text).value();
}

// The cast keeps bytes above 127 positive for comparison with int codes, and at() throws when the
// index lies past the end.
unsigned char At(const std::string& text, std::size_t index) {
    return static_cast<unsigned char>(text.at(index));
}

TEST(ResultsCodePage, MapsTheCyrillicLettersOfTheTable) {
    struct Case {
        int cp1251;
        int cp866;
    };
    // Ends of every range of the table.
    const Case cases[] = {{192, 128}, {223, 159}, {224, 160}, {239, 175},
                          {240, 224}, {255, 239}, {168, 240}, {184, 241}};
    // The ranges shift by fixed amounts: 192 to 239 go down by 64, 240 to 255 go down by 16, and
    // the two forms of Ё, 168 and 184, go to 240 and 241.
    for (const Case& c : cases) {
        EXPECT_EQ(At(ToCp866(Bytes({c.cp1251})), 0), c.cp866) << c.cp1251;
        EXPECT_EQ(At(FromCp866(Bytes({c.cp866})), 0), c.cp1251) << c.cp866;
    }
    // П is 207 and becomes 143, ё is 184 and becomes 241, т is 242 and becomes 226, р is 240 and
    // becomes 224.
    EXPECT_EQ(ToCp866(W("Пётр")), Bytes({143, 241, 226, 224}));
}

TEST(ResultsCodePage, IsInverseForEveryLetterAndKeepsOtherBytesOfThe1251Side) {
    const std::string letters =
        W("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя");
    // 33 letters in two cases; the count also shows that the literal was converted to one byte a
    // letter.
    ASSERT_EQ(letters.size(), 66u);
    EXPECT_EQ(FromCp866(ToCp866(letters)), letters);

    // Letters sit at 168, 184 and from 192 up. The remaining codes must pass towards 866
    // unchanged, even where 866 uses the same code for a letter.
    for (int code = 0; code < 256; ++code) {
        const bool letter = code >= 192 || code == 168 || code == 184;
        const std::string byte = Bytes({code});
        if (!letter) {
            EXPECT_EQ(ToCp866(byte), byte) << code;
        }
    }
}

// Two 1251 codes can meet in one stored byte: « is 171 and passes unchanged, and л, 235, also
// becomes 171. Reading has to choose and takes the letter.
TEST(ResultsCodePage, LosesTheNonLetters128To175) {
    // Stored unchanged, they read back as the letter 64 codes higher.
    EXPECT_EQ(FromCp866(ToCp866(W("«"))), W("л"));
    EXPECT_EQ(FromCp866(ToCp866(Bytes({128}))), W("А"));
    EXPECT_EQ(FromCp866(ToCp866(W("№°"))), W("№°"));  // 176 and above stay
}

TEST(ResultsCodePage, FromCp866CutsToTheRecordLength) {
    // Reading is what cuts here; ToCp866 keeps all 100 characters, so limiting the length on the
    // way out is left to MakeRecord and PadRecordText.
    EXPECT_EQ(FromCp866(std::string(100, 'a')), std::string(78, 'a'));
    EXPECT_EQ(ToCp866(std::string(100, 'a')).size(), 100u);
}

TEST(ResultsRecord, MakeAndReadRecords) {
    const std::string record = MakeRecord("abc");
    // A record has the same size for a short text, so the length byte alone tells where the text
    // ends.
    ASSERT_EQ(record.size(), kRecordSize);
    EXPECT_EQ(At(record, 0), 3);
    EXPECT_EQ(RecordText(record), "abc");

    const std::string full = MakeRecord(std::string(90, 'x'));
    EXPECT_EQ(At(full, 0), 78);
    EXPECT_EQ(RecordText(full), std::string(78, 'x'));

    // A damaged length byte cannot reach past the record.
    std::string damaged = full;
    damaged[0] = static_cast<char>(200);
    EXPECT_EQ(RecordText(damaged), std::string(78, 'x'));

    // Padding yields the 78 text characters without a length byte. MakeRecord adds that byte, and
    // for a padded text it is 78.
    EXPECT_EQ(PadRecordText("ab"), "ab" + std::string(76, ' '));
    EXPECT_EQ(PadRecordText(std::string(80, 'z')), std::string(78, 'z'));
}

TEST(ResultsScrambler, ShuffleMovesEvenPositionsForwardAndOddOnesBackReversed) {
    // Counting from 1, abcde gives positions 2 and 4, then 5, 3 and 1. Both parities are tried
    // because the last character lands in the back part for an odd length and in the front part
    // for an even one, which unshuffling must work out from the length.
    EXPECT_EQ(ShuffleText("abcde"), "bdeca");
    EXPECT_EQ(ShuffleText("abcdef"), "bdfeca");
    EXPECT_EQ(UnshuffleText("bdeca"), "abcde");
    EXPECT_EQ(UnshuffleText("bdfeca"), "abcdef");
}

// Any text of 32 to 76 characters, of any bytes, comes back as
// FromCp866(ToCp866(text)) and valid.
TEST(ResultsScrambler, UnscrambleInvertsScrambleForRandomTexts) {
    // The fixed seed makes a failing round repeatable with the same library; the distributions may
    // draw other values under another one.
    std::mt19937 engine(20240601);
    // Two check characters are added, so 76 is the longest text that still fits the 78 of a
    // record.
    std::uniform_int_distribution<int> length(32, 76);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> letter(192, 255);
    for (int round = 0; round < 20000; ++round) {
        std::string text(length(engine), ' ');
        // Letters survive the way through 866, so those rounds can demand the exact text.
        // Arbitrary bytes cannot, as 128 to 175 change on reading.
        const bool lettersOnly = round % 2 == 0;
        for (char& c : text)
            c = static_cast<char>(lettersOnly ? letter(engine) : anyByte(engine));
        // Every fifth round takes a number from 0 to 6 instead, so the inversion is not proved for
        // the identity record's number alone.
        const int recordNumber = round % 5 == 0 ? round % 7 : kIdentityRecordNumber;

        const std::string scrambled = ScrambleRecord(text, recordNumber);
        ASSERT_EQ(scrambled.size(), text.size() + 2);
        const UnscrambledRecord back = UnscrambleRecord(scrambled, recordNumber);
        ASSERT_TRUE(back.valid) << round;
        ASSERT_EQ(back.text, FromCp866(ToCp866(text))) << round;
        if (lettersOnly) {
            ASSERT_EQ(back.text, text) << round;
        }
    }
}

TEST(ResultsScrambler, HidesTheTextAndLosesNothingAt76) {
    // The name part has 12 characters, and 64 more reach the limit of 76.
    const std::string text = W("T3Пётр Ёлкин") + std::string(64, 'a');
    ASSERT_EQ(text.size(), 76u);
    const std::string scrambled = ScrambleRecord(text, kIdentityRecordNumber);
    EXPECT_EQ(scrambled.size(), 78u);
    // 64 equal letters go in and no four of them stay together, so a letter's scrambled form must
    // depend on more than the letter itself.
    EXPECT_EQ(scrambled.find("aaaa"), std::string::npos);
    EXPECT_EQ(UnscrambleRecord(scrambled, kIdentityRecordNumber).text, text);
    // Another record number gives another record.
    EXPECT_NE(ScrambleRecord(text, 3), scrambled);
}

// Files written by earlier runs must stay readable: the scrambler's constants
// and the algorithm are part of the file format.
TEST(ResultsScrambler, KeepsTheStoredFormat) {
    // The identity layout by width: a 2-character mark, the owner in 25, a number in 3, 12 blanks,
    // 16 digits and an 18-character code, 76 together.
    const std::string text = "T3" + W("Иванов") + std::string(19, ' ') + "123" +
                             std::string(12, ' ') + "0123456789012345" + "QX7-4RZ-K19T-80WMV";
    ASSERT_EQ(text.size(), 76u);
    const std::string scrambled = ScrambleRecord(text, kIdentityRecordNumber);
    std::string hex;
    for (char c : scrambled) {
        static constexpr char kDigits[] = "0123456789abcdef";
        // Without the cast a negative char would give a negative index into kDigits.
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 15];
    }
    EXPECT_EQ(hex,
              "3a3a563dc7285e4024a42d37382cae25393e26272d5b4024283663352d2d3b382c2525445b26bb2d3557"
              "24aa2440562d3a"
              "2a5f4337592c3c3b2d95243a3628b12c3e46272627453b2c2c38514024");
}

TEST(ResultsScrambler, DetectsAChangedCharacter) {
    RandomGenerator random(7);
    const std::string scrambled =
        ScrambleRecord(IdentityText(std::string("Сидоров"), random), kIdentityRecordNumber);
    // The loop covers the check characters as well as the text. Bytes below 40 or above 240 are
    // passed over, so nothing is claimed about changing those.
    for (std::size_t i = 0; i < scrambled.size(); ++i) {
        const unsigned char c = At(scrambled, i);
        if (c < 40 || c > 240)
            continue;
        std::string damaged = scrambled;
        damaged[i] = static_cast<char>(c + 1);
        EXPECT_FALSE(UnscrambleRecord(damaged, kIdentityRecordNumber).valid) << i;
    }
    // The record number takes part in the scrambling, so a record read under the wrong number is
    // reported as invalid.
    EXPECT_FALSE(UnscrambleRecord(scrambled, kIdentityRecordNumber + 1).valid);
}

TEST(ResultsScrambler, RejectsWrongLengthsUnchanged) {
    RandomGenerator random(8);
    const std::string scrambled =
        ScrambleRecord(IdentityText("Petrov", random), kIdentityRecordNumber);
    // Texts of 32 to 76 characters scramble to 34 to 78, and these three lengths, 33, 0 and 79,
    // lie outside. The input comes back as the text, so a caller has to look at valid before using
    // it.
    for (std::string text :
         {scrambled.substr(0, 33), std::string(), std::string(79, static_cast<char>(0xA0))}) {
        const UnscrambledRecord back = UnscrambleRecord(text, kIdentityRecordNumber);
        EXPECT_FALSE(back.valid);
        EXPECT_EQ(back.text, text);
    }
    // 34 is a length that a scrambled text can have, so here the check characters must do the
    // rejecting.
    EXPECT_FALSE(UnscrambleRecord(scrambled.substr(0, 34), kIdentityRecordNumber).valid);
}

// The last bar ends the owner, so A|B|12zirk1 keeps A|B. The digits after it give the number and
// the rest gives the code in capitals. A number that is absent, not accepted (2, 7, 42) or too
// large for an int becomes 10, yet its digits still do not enter the code.
TEST(ResultsOwnerRecord, SplitsOwnerNumberAndCode) {
    struct Case {
        std::string text;  // converted to 866 and padded as stored
        std::string owner;
        int number;
        std::string envCode;
    };
    const Case cases[] = {
        {"A|B|12zirk1", "A|B", 12, "ZIRK1"},
        {std::string("Иванов"), std::string("Иванов"), 10, ""},
        {std::string("Иванов|7ZIRK1"), std::string("Иванов"), 10, "ZIRK1"},
        {std::string("Иванов|42ZIRK1"), std::string("Иванов"), 10, "ZIRK1"},
        {std::string("Иванов|2ZIRK1"), std::string("Иванов"), 10, "ZIRK1"},
        {std::string("Иванов|xZIRK1"), std::string("Иванов"), 10, "XZIRK1"},
        {std::string("Иванов|ZIRK1"), std::string("Иванов"), 10, "ZIRK1"},
        {std::string("Иванов|04ZIRK1"), std::string("Иванов"), 4, "ZIRK1"},
        {std::string("Иванов|40"), std::string("Иванов"), 40, ""},
        {"  Petrov |99999999999999999999zirk1", "Petrov ", 10, "ZIRK1"},
        {std::string("Пётр|10ZIRK1\t"), std::string("Пётр"), 10, "ZIRK1"},
        {"", "", 10, ""},
    };
    for (const Case& c : cases) {
        // Builds the text as it lies in the file: UTF-8 to 1251, then to 866, then blanks up to
        // 78. The parser has to undo all three, and it also drops blanks in front of the owner but
        // keeps one before the bar.
        const OwnerFields fields = ParseOwnerRecord(PadRecordText(ToCp866(W(c.text))));
        EXPECT_EQ(fields.owner, c.owner) << c.text;
        EXPECT_EQ(fields.number, c.number) << c.text;
        EXPECT_EQ(fields.envCode, c.envCode) << c.text;
    }
}

TEST(ResultsOwnerRecord, GuillemetReadsBackAsEl) {
    // « is 171 and falls among the letter codes, while » is 187, above 175, and stays itself.
    const OwnerFields fields = ParseOwnerRecord(PadRecordText(ToCp866(W("«Иванов»|10ZIRK1"))));
    EXPECT_EQ(fields.owner, std::string("лИванов»"));
}

TEST(ResultsOwnerRecord, StampKeepsOwnerAndTakesOnlyValidNumbers) {
    const std::string stored = PadRecordText(ToCp866(W("Иванов|12zirk0")));
    struct Case {
        int number;
        std::string expected;
    };
    // 16 and 4 replace the stored 12; 0, 13, 44 and -2 are not accepted and leave it. The code is
    // replaced in either case, so zirk0 becomes ZIRK1.
    const Case cases[] = {{0, "|12ZIRK1"},  {13, "|12ZIRK1"}, {44, "|12ZIRK1"},
                          {16, "|16ZIRK1"}, {4, "|4ZIRK1"},   {-2, "|12ZIRK1"}};
    for (const Case& c : cases) {
        const std::string stamped = StampedOwnerRecordText(stored, c.number, "zirk1");
        EXPECT_EQ(stamped, PadRecordText(ToCp866(W("Иванов") + c.expected))) << c.number;
        EXPECT_EQ(stamped.size(), 78u);
    }
    // A stored text without a number gets the default.
    EXPECT_EQ(StampedOwnerRecordText(PadRecordText(ToCp866(W("Иванов"))), 0, "ZIRK1"),
              PadRecordText(ToCp866(W("Иванов|10ZIRK1"))));
}

TEST(ResultsEnvironmentCode, SplitsLettersAndTrailingNumber) {
    struct Case {
        std::string code;
        std::string letters;
        int number;
    };
    // Digits at the end alone form the number: Z2X007 splits into Z2X and 7. No digits, or a zero,
    // count as 1.
    const Case cases[] = {{"ZIRK1", "ZIRK", 1},   {"ZIRK", "ZIRK", 1}, {"ZIRK0", "ZIRK", 1},
                          {"ZIRK12", "ZIRK", 12}, {"", "", 1},         {"Z2X007", "Z2X", 7},
                          {"42", "", 42}};
    for (const Case& c : cases) {
        const EnvironmentCode code = SplitEnvironmentCode(c.code);
        EXPECT_EQ(code.letters, c.letters) << c.code;
        EXPECT_EQ(code.number, c.number) << c.code;
    }
}

TEST(ResultsRandom, DigitsAreDecimalAndEvenlySpread) {
    RandomGenerator random(99);
    std::array<int, 10> counts{};
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        const std::string digits = RandomDigits(random);
        ASSERT_EQ(digits.size(), 16u);
        for (char d : digits) {
            ASSERT_TRUE(d >= '0' && d <= '9');
            ++counts[d - '0'];
        }
    }
    // 320000 digits make 32000 expected of each. The allowed 3 percent is 960, more than five
    // standard deviations of about 170, so an even generator passes with room to spare.
    const double expected = draws * 16 / 10.0;
    for (int count : counts)
        EXPECT_NEAR(count, expected, expected * 0.03);

    // The same seed draws the same digits; another seed others.
    RandomGenerator a(5), b(5), c(6);
    const std::string first = RandomDigits(a);
    EXPECT_EQ(first, RandomDigits(b));
    EXPECT_NE(first, RandomDigits(c));
}

TEST(ResultsIdentity, LaysOutTheIdentityText) {
    RandomGenerator random(1);
    int lowest = 1000, highest = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string text = IdentityText(std::string("Пётр"), random);
        ASSERT_EQ(text.size(), 76u);
        // The owner field is 25 wide, here 4 letters and 21 blanks.
        ASSERT_EQ(text.substr(0, 27), "T3" + W("Пётр") + std::string(21, ' '));
        // The number starts after the 2-character mark and the 25 of the owner. With 20000 draws
        // over 900 values both ends, 100 and 999, can be expected to turn up.
        const int number = std::stoi(text.substr(27, 3));
        lowest = std::min(lowest, number);
        highest = std::max(highest, number);
        ASSERT_EQ(text.substr(30, 12), std::string(12, ' '));
        ASSERT_EQ(text.substr(42, 16).find_first_not_of("0123456789"), std::string::npos);
    }
    EXPECT_EQ(lowest, 100);
    EXPECT_EQ(highest, 999);

    // A longer owner is cut so the record keeps its check characters.
    const std::string longOwner(30, 'W');
    const std::string text = IdentityText(longOwner, random);
    EXPECT_EQ(text.size(), 76u);
    // Follows the whole way to the file and back: layout, scrambling, length byte, then reading
    // the owner out again.
    EXPECT_EQ(IdentityOwner(MakeRecord(ScrambleRecord(text, kIdentityRecordNumber))),
              std::string(25, 'W'));
}

TEST(ResultsFolderRecord, PrefersTheShortFormAndFitsTheRecord) {
    EXPECT_EQ(FolderRecordText("C:\\PROG~FBU", "C:\\Program Files\\Zirk"),
              PadRecordText("C:\\PROG~FBU"));
    EXPECT_EQ(FolderRecordText("", "C:\\Пётр"), PadRecordText(ToCp866(W("C:\\Пётр"))));
    // A letter the file cannot hold: the other form, else "unknown".
    EXPECT_EQ(FolderRecordText("C:\\Zoë", "C:\\Zoe"), PadRecordText("C:\\Zoe"));
    // An unknown folder is stored as 78 blanks, so the record keeps its size.
    EXPECT_EQ(FolderRecordText("", "C:\\Zoë"), std::string(78, ' '));
    EXPECT_EQ(FolderRecordText("C:\\李", "C:\\李"), std::string(78, ' '));
    const std::string long78 = "C:\\" + std::string(75, 'a');
    EXPECT_EQ(FolderRecordText("", long78), long78);
    // A path of 79 characters is given up and not cut, since a cut path would name a different
    // folder.
    EXPECT_EQ(FolderRecordText("", long78 + "b"), std::string(78, ' '));
}

TEST(ResultsHeader, BuildsTheThreeRecords) {
    RandomGenerator random(2024);
    const std::string folder = FolderRecordText("C:\\ZIRK", "C:\\Zirk");
    const std::string header = BuildResultsHeader(std::string("Пётр"), "|10ZIRK1", folder, random);
    // Three records of 79 bytes each.
    ASSERT_EQ(header.size(), 237u);

    const std::string owner = header.substr(0, kRecordSize);
    EXPECT_EQ(At(owner, 0), 78);
    // The owner text is stored in 866 with the bar, number and code behind it: 4 + 8 + 66 = 78.
    EXPECT_EQ(owner.substr(1), Bytes({143, 241, 226, 224}) + "|10ZIRK1" + std::string(66, ' '));
    const OwnerFields fields = ParseOwnerRecord(RecordText(owner));
    EXPECT_EQ(fields.owner, std::string("Пётр"));
    EXPECT_EQ(fields.number, 10);
    EXPECT_EQ(fields.envCode, "ZIRK1");

    EXPECT_EQ(header.substr(kRecordSize, kRecordSize), MakeRecord(folder));

    // The third record starts at byte 158. It holds the random parts, so the comparison of two
    // headers below looks at this record alone.
    const std::string identity = header.substr(2 * kRecordSize);
    EXPECT_EQ(At(identity, 0), 78);
    // The owner comes back with its padding, all 25 characters, so a caller that wants the bare
    // name has to trim it.
    EXPECT_EQ(IdentityOwner(identity), std::string("Пётр") + std::string(21, ' '));

    // Two headers made one after the other differ in their random parts.
    EXPECT_NE(
        BuildResultsHeader(std::string("Пётр"), "|10ZIRK1", folder, random).substr(2 * kRecordSize),
        identity);
}

TEST(ResultsOwnerName, OnlyLettersTheFileCanHold) {
    // « passes although it reads back as л, so fitting means having a 1251 form, not coming back
    // as the same letter.
    EXPECT_TRUE(FitsResultsFile("Пётр Ёлкин, 7 «А»"));
    EXPECT_TRUE(FitsResultsFile(""));
    // Each missing letter is named once, in order of first appearance, although ë occurs twice.
    EXPECT_EQ(LettersResultsFileLacks("Zoë Łukasz Zoë"), "ëŁ");
    EXPECT_EQ(LettersResultsFileLacks("Қасым 李"), "Қ李");
    EXPECT_EQ(LettersResultsFileLacks("Иванов"), "");
    // What slips past the check is refused, never stored as '?'.
    RandomGenerator random(4);
    EXPECT_THROW(IdentityText("Zoë", random), std::invalid_argument);
    EXPECT_THROW(BuildResultsHeader("李", "", std::string(78, ' '), random), std::invalid_argument);
}

TEST(ResultsHeader, IdentityOwnerRejectsDamagedRecords) {
    RandomGenerator random(3);
    const std::string record =
        MakeRecord(ScrambleRecord(IdentityText("Anna", random), kIdentityRecordNumber));
    // An intact record yields the 25-character field here, which sets it apart from the empty text
    // returned for the damaged ones below.
    ASSERT_EQ(IdentityOwner(record), "Anna" + std::string(21, ' '));

    std::string shortened = record;
    // 33 is just below the shortest scrambled text and the 79 used next is just above the longest.
    shortened[0] = 33;
    EXPECT_EQ(IdentityOwner(shortened), "");
    std::string tooLong = record;
    tooLong[0] = static_cast<char>(79);
    EXPECT_EQ(IdentityOwner(tooLong), "");
    std::string changed = record;
    // Flipping the lowest bit gives a different byte whatever was there, so the check is sure to
    // meet a change.
    changed[10] = static_cast<char>(changed[10] ^ 1);
    EXPECT_EQ(IdentityOwner(changed), "");
    // The length byte still announces 78 characters, but only 39 follow it.
    EXPECT_EQ(IdentityOwner(record.substr(0, 40)), "");
    // An unscrambled text is no identity record.
    EXPECT_EQ(IdentityOwner(MakeRecord(IdentityText("Anna", random))), "");
}

}  // namespace
}  // namespace zirk
