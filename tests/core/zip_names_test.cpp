/*
 * Checks how a name stored in a ZIP archive is turned into text and whether it may be used as a
 * path. The tests are tables run in a loop, and each check prints its row on failure, so one bad
 * row does not hide the others. IsSafeZipName gets one list it must accept and one it must refuse.
 * ZipNameToText gets raw name bytes, flags, host and extra field, the last built where needed by
 * UnicodePathField, and must return UTF-8 or nothing.
 */
#include "core/zip_names.h"

#include "core/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <zlib.h>

namespace zirk {
namespace {

// Many of these names lie one step from a refused one, so a rule made too broad shows up here.
// COM10 has two digits, LPT.log has none, CONIN lacks its dollar sign, x.CON has the device name
// as its extension, and COM\xC2\xB4 ends in an acute accent, not a superscript digit. Both
// separators count, and one at the end marks a folder.
TEST(ZipSafeName, AcceptsOrdinaryNames) {
    // The element type is spelled out so that the literals become std::string objects; a bare
    // braced list would deduce const char*.
    for (const std::string& name : std::initializer_list<std::string>{"a.txt",
                                                                      "Samples/First.pas",
                                                                      "Samples\\Sub\\a.pas",
                                                                      "dir/",
                                                                      "dir\\sub\\",
                                                                      ".profile",
                                                                      "a b.txt",
                                                                      " lead.txt",
                                                                      "con_x.txt",
                                                                      "CONSOLE.txt",
                                                                      "COM10.txt",
                                                                      "LPT.log",
                                                                      "x.CON",
                                                                      "CONIN",
                                                                      "COM\xC2\xB4.txt",
                                                                      "LPT\xC2\xB9x",
                                                                      "a..b",
                                                                      "Папка/числа.txt",
                                                                      "Zoë/李.txt",
                                                                      "Ӑӗ/Қазақ.txt"}) {
        EXPECT_TRUE(IsSafeZipName(name)) << name;
    }
}

// The rows go from absolute paths, drive letters and streams through dot, empty and blank path
// parts to device names and forbidden characters. A device name counts in any letter case, with
// any extension, in any folder and with spaces before the dot, as in "AUX .txt". The superscript
// digits one to three count like ordinary digits after COM and LPT.
TEST(ZipSafeName, RefusesNamesThatLeaveOrMisname) {
    // The literal "a\x01" "b" is in two pieces because a hex escape takes every hex digit that
    // follows: \x01b would be the single byte 0x1B.
    for (const std::string& name : std::initializer_list<std::string>{"",
                                                                      "/",
                                                                      "/etc/passwd",
                                                                      "\\abs.txt",
                                                                      "\\\\server\\share\\a",
                                                                      "C:x.txt",
                                                                      "c:\\x.txt",
                                                                      "a:b",
                                                                      "a.txt:stream",
                                                                      "..",
                                                                      ".",
                                                                      "../evil.txt",
                                                                      "a/../../b",
                                                                      "a\\..\\b",
                                                                      "a/./b",
                                                                      "a//b",
                                                                      "a\\\\b",
                                                                      "dir//",
                                                                      "...",
                                                                      "a/.../b",
                                                                      " ",
                                                                      "a/ /b",
                                                                      "b.",
                                                                      "a/b ",
                                                                      "dir./x",
                                                                      "CON",
                                                                      "con.txt",
                                                                      "Nul.tar.gz",
                                                                      "aux",
                                                                      "PRN.",
                                                                      "COM1",
                                                                      "com9.log",
                                                                      "LPT1",
                                                                      "lpt9.txt",
                                                                      "AUX .txt",
                                                                      "sub/nul",
                                                                      "CONIN$",
                                                                      "conout$.txt",
                                                                      "COM0",
                                                                      "lpt0.log",
                                                                      "COM\xC2\xB9",
                                                                      "lpt\xC2\xB2.txt",
                                                                      "Com\xC2\xB3 .x",
                                                                      "a<b",
                                                                      "a>b",
                                                                      "a\"b",
                                                                      "a|b",
                                                                      "a?b",
                                                                      "a*b",
                                                                      std::string("a\x01"
                                                                                  "b"),
                                                                      std::string("a\tb"),
                                                                      std::string("x\x1f")}) {
        EXPECT_FALSE(IsSafeZipName(name)) << name;
    }
}

// Builds a Unicode path extra field: two ID bytes, a two-byte length, then a version byte, the CRC
// of the stored name and the UTF-8 name. For "a.txt" and a five-byte UTF-8 name the data take 1 +
// 4 + 5 = 10 bytes, so the length bytes are 0A 00.
std::string UnicodePathField(const std::string& stored, const std::string& utf8) {
    // The CRC covers the name in the header, not the UTF-8 one. It ties the field to that name,
    // which the "old.txt" row uses to make a field that no longer fits.
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(stored.data()), static_cast<uInt>(stored.size())));
    std::string data(1, '\x01');
    // ZIP numbers are stored low byte first; the cast keeps the low eight bits of each shift.
    for (int i = 0; i < 4; ++i)
        data += static_cast<char>(crc >> (8 * i));
    data += utf8;
    // Built after the data are complete, because the length counts them without these four header
    // bytes. It has 16 bits, so the data must stay below 65536 bytes.
    std::string field = {'\x75', '\x70', static_cast<char>(data.size()),
                         static_cast<char>(data.size() >> 8)};
    return field + data;
}

TEST(ZipNameEncoding, FollowsFlagExtraFieldAndHost) {
    // One name in three encodings: the six Cyrillic letters take two bytes each in UTF-8 and one
    // byte each in 1251 and 866. Different input bytes can thus share one expected result.
    const std::string privet = "Привет.txt";
    const std::string privet1251 = "\xcf\xf0\xe8\xe2\xe5\xf2.txt";
    const std::string privet866 = "\x8f\xe0\xa8\xa2\xa5\xe2.txt";
    // Bit 11 of the general purpose flags, which declares the name to be UTF-8.
    constexpr std::uint16_t kUtf8 = 0x0800;
    // The host matters when neither flag nor matching field settles the encoding: DOS and NTFS
    // names are read as 866, Unix names as UTF-8 if valid and otherwise as 1251.
    constexpr std::uint8_t kDos = 0, kNtfs = 11, kUnix = 3;
    struct Case {
        const char* what;
        std::string stored;
        std::uint16_t flags;
        std::uint8_t host;
        std::string extra;
        // Empty when the name must be refused. A flagged name or a matching field that is not
        // UTF-8 gives no result instead of falling back to a code page, while a field with the
        // wrong CRC is ignored and the stored name is decoded.
        std::optional<std::string> expected;
    } cases[] = {
        {"flagged UTF-8", privet, kUtf8, kDos, "", privet},
        {"flag wins over the host", privet, kUtf8, kUnix, "", privet},
        {"unflagged Unix UTF-8", privet, 0, kUnix, "", privet},
        {"unflagged Unix, not UTF-8: 1251", privet1251, 0, kUnix, "", privet},
        {"DOS host: 866", privet866, 0, kDos, "", privet},
        {"NTFS host: 866", privet866, 0, kNtfs, "", privet},
        {"Unicode path field with matching CRC", "?.txt", 0, kDos,
         UnicodePathField("?.txt", "日本 Zoë.txt"), "日本 Zoë.txt"},
        {"Unicode path field of another name", privet866, 0, kDos,
         UnicodePathField("old.txt", "Старое.txt"), privet},
        {"flagged but not UTF-8", privet1251, kUtf8, kUnix, "", std::nullopt},
        {"Unicode path field not UTF-8", "a.txt", 0, kDos, UnicodePathField("a.txt", "\xff.txt"),
         std::nullopt},
        {"UTF-8 outside 1251", "日本.txt", kUtf8, kUnix, "", "日本.txt"},
        {"unflagged Unix UTF-8 outside 1251", "Jürgen/李.txt", 0, kUnix, "", "Jürgen/李.txt"},
        {"beyond the BMP", "\xF0\x9F\x98\x80.txt", kUtf8, kUnix, "", "\xF0\x9F\x98\x80.txt"},
        {"866 box drawing", "\xb0.txt", 0, kDos, "", "\u2591.txt"},
        {"byte 0x98 has no 1251 character", "a\x98.txt", 0, kUnix, "", std::nullopt},
        {"ASCII everywhere", "Samples/a.pas", 0, kDos, "", "Samples/a.pas"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZipNameToText(c.stored, c.flags, c.host, c.extra), c.expected) << c.what;
}

}  // namespace
}  // namespace zirk
