/*
 * Extracts fixture archives through ZipReader and compares what arrives with the known tree, then
 * damages copies of them in memory and checks how the fault is reported. RecordingSink receives
 * the reader's calls, checks their order as they come and keeps them for the tests to examine.
 * ExtractBytes runs the usual path from archive bytes through a memory source and a reader to such
 * a sink. Locate finds an entry's records by walking the raw bytes, so the damage does not depend
 * on the reader being tested.
 */
#include "core/zip_reader.h"

#include "core/text.h"
#include "zip_bytes.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zirk {
namespace {

constexpr const char* kPassword = "secret1";

// Throws when the variable is unset, since building a std::string from a null pointer is
// undefined; the test then fails with a message naming the variable.
std::string FixturePath(const std::string& name) {
    const char* root = std::getenv("ZIRK_FIXTURES");
    if (!root)
        throw std::runtime_error("ZIRK_FIXTURES is not set");
    return std::string(root) + "/zip/" + name;
}

std::string ReadFixture(const std::string& name) {
    // Binary mode keeps the bytes as they are; text mode on Windows would translate line ends and
    // shift the offsets in the archive.
    std::ifstream in(FixturePath(name), std::ios::binary);
    if (!in)
        throw std::runtime_error("missing fixture " + name);
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

// One entry as the sink saw it. Begun without ended means still open, both set means finished, and
// neither means skipped.
struct Record {
    ZipEntryInfo info;
    bool begun = false;
    bool ended = false;
    std::string data;
    // Stays None while the entry is open, so it tells the outcome only once the entry has ended or
    // been skipped.
    ZipFault fault = ZipFault::None;
};

// Remembers every call, checking that the reader keeps the call order.
class RecordingSink : public ZipSink {
public:
    // In the order of the calls. Just the last record can be open, which is why the methods below
    // look at back().
    std::vector<Record> records;
    std::vector<int> percents;
    int ticks = 0;

    // Entries must not nest: the one before has to be ended before the next begins.
    void BeginEntry(const ZipEntryInfo& entry) override {
        EXPECT_FALSE(Open()) << entry.name;
        records.push_back({entry, true, false, {}, ZipFault::None});
    }
    void WriteData(const unsigned char* data, std::size_t size) override {
        EXPECT_TRUE(Open());
        EXPECT_FALSE(records.back().info.isFolder);
        // Appends, because the data of one entry may come in several calls.
        records.back().data.append(reinterpret_cast<const char*>(data), size);
    }
    // The index must be that of the open entry, so an end reported for another entry is noticed
    // even if the names are equal.
    void EndEntry(const ZipEntryInfo& entry, ZipFault fault) override {
        EXPECT_TRUE(Open());
        EXPECT_EQ(entry.index, records.back().info.index);
        records.back().ended = true;
        records.back().fault = fault;
    }
    // A skipped entry gets a record of its own, neither begun nor ended. ExtractBytes relies on
    // this when it compares the number of records with the entry count.
    void SkipEntry(const ZipEntryInfo& entry, ZipFault fault) override {
        EXPECT_FALSE(Open());
        records.push_back({entry, false, false, {}, fault});
    }
    void Progress(int percent) override { percents.push_back(percent); }
    void Tick() override { ++ticks; }

    // Tests for an empty vector first, since back() on one is undefined.
    bool Open() const { return !records.empty() && records.back().begun && !records.back().ended; }

    // Returns a reference into records, so the sink must outlive it and gain no further records
    // meanwhile; callers keep the sink in a local variable. If a name occurs twice the first one
    // is returned.
    const Record& Find(const std::string& name) const {
        for (const Record& r : records) {
            if (r.info.name == name)
                return r;
        }
        throw std::runtime_error("no entry " + name);
    }
    int Begun() const {
        int n = 0;
        for (const Record& r : records)
            n += r.begun;
        return n;
    }
};

RecordingSink ExtractBytes(const std::string& zip, const char* password = kPassword) {
    ZipMemorySource source(zip);
    ZipReader reader(source);
    RecordingSink sink;
    reader.Extract(password, sink);
    // Holds for wrong passwords and damaged entries too: each entry is either begun or skipped,
    // and none is dropped silently.
    EXPECT_EQ(sink.records.size(), reader.EntryCount());
    return sink;
}

// Packs years since 1980 above bit 9, the month from bit 5 and the day below. 5 March 2024 gives
// 44 << 9 | 3 << 5 | 5 = 0x5865.
std::uint16_t DosDate(int year, int month, int day) {
    return static_cast<std::uint16_t>((year - 1980) << 9 | month << 5 | day);
}
// Seconds are stored halved to fit five bits, so an odd second would be rounded down; the times
// expected here are even. 14:37:42 gives 14 << 11 | 37 << 5 | 21 = 0x74B5.
std::uint16_t DosTime(int hour, int minute, int second) {
    return static_cast<std::uint16_t>(hour << 11 | minute << 5 | second / 2);
}

std::uint32_t Crc(const std::string& data) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// 40 lines of 25 bytes make 1000 bytes. The repetition deflates well, so the stated size and the
// stored size differ widely.
std::string Readme() {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "Readme of the test tree.\n";
    return text;
}

// The lines hold 9 numbers of one digit, 90 of two, 900 of three and 2001 of four, which with line
// ends makes 13893 bytes.
std::string Numbers() {
    std::string text;
    for (int i = 1; i <= 3000; ++i)
        text += std::to_string(i) + "\n";
    return text;
}

// Names as the reader reports them: backslashes between the parts and no separator at the end of a
// folder.
const std::string kFolder = std::string("Папка");
const std::string kSubFolder = std::string("Папка\\Вложенная");
const std::string kNumbers = std::string("Папка\\числа.txt");

// The same tree packed by Info-ZIP into a file (plain and with ZIP64 records),
// by Info-ZIP into a pipe, and by 7-Zip: descriptors or none, two check
// bytes, two name conventions, and each tool's own order.
TEST(ZipReader, ExtractsTheTreeFromEveryTool) {
    struct Case {
        const char* fixture;
        // Expected names in archive order, which differs between the tools.
        std::vector<std::string> order;
    } cases[] = {
        {"infozip.zip",
         {"readme.txt", "empty.txt", "random.bin", "locked.txt", kFolder, kSubFolder, kNumbers}},
        {"infozip64.zip",
         {"readme.txt", "empty.txt", "random.bin", "locked.txt", kFolder, kSubFolder, kNumbers}},
        {"infozip_stream.zip",
         {"readme.txt", "empty.txt", "random.bin", "locked.txt", kFolder, kSubFolder, kNumbers}},
        {"7zip.zip",
         {"empty.txt", "locked.txt", "random.bin", "readme.txt", kFolder, kSubFolder, kNumbers}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const RecordingSink sink = ExtractBytes(ReadFixture(c.fixture));
        // An assertion that stops the test, because the loop below indexes records by the expected
        // order and would run past a shorter list.
        ASSERT_EQ(sink.records.size(), c.order.size());
        for (std::size_t i = 0; i < c.order.size(); ++i) {
            const Record& r = sink.records[i];
            // The index counts entries from zero in the order they are delivered.
            EXPECT_EQ(r.info.index, i);
            EXPECT_EQ(r.info.name, c.order[i]);
            EXPECT_TRUE(r.begun && r.ended) << r.info.name;
            EXPECT_EQ(r.fault, ZipFault::None) << r.info.name;
            EXPECT_EQ(r.info.size, r.data.size()) << r.info.name;
        }

        const Record& readme = sink.Find("readme.txt");
        EXPECT_EQ(readme.data, Readme());
        EXPECT_TRUE(readme.info.encrypted);
        EXPECT_EQ(readme.info.dosDate, DosDate(2024, 3, 5));
        EXPECT_EQ(readme.info.dosTime, DosTime(14, 37, 42));
        // Masked to two bits, so that other attributes a tool may set do not matter.
        EXPECT_EQ(readme.info.attributes & (kZipAttrReadOnly | kZipAttrDirectory), 0u);
        const Record& random = sink.Find("random.bin");
        EXPECT_EQ(random.data.size(), 20000u);
        // The random content has no generator here as the two text files have, so its size and CRC
        // stand for it.
        EXPECT_EQ(Crc(random.data), 0x42A7A768u);
        EXPECT_EQ(random.info.dosDate, DosDate(2023, 12, 31));
        EXPECT_EQ(random.info.dosTime, DosTime(23, 59, 58));
        // An empty file is begun and ended like the others but brings no bytes.
        EXPECT_EQ(sink.Find("empty.txt").data, "");
        const Record& locked = sink.Find("locked.txt");
        EXPECT_EQ(locked.data, "read only\n");
        EXPECT_NE(locked.info.attributes & kZipAttrReadOnly, 0u);
        const Record& numbers = sink.Find(kNumbers);
        EXPECT_EQ(numbers.data, Numbers());
        EXPECT_EQ(numbers.info.dosDate, DosDate(2022, 7, 15));
        EXPECT_EQ(numbers.info.dosTime, DosTime(8, 30, 10));
        for (const std::string& folder : {kFolder, kSubFolder}) {
            const Record& r = sink.Find(folder);
            EXPECT_TRUE(r.info.isFolder);
            EXPECT_NE(r.info.attributes & kZipAttrDirectory, 0u);
        }

        // Must hold before back() is used below.
        ASSERT_FALSE(sink.percents.empty());
        EXPECT_EQ(sink.percents.back(), 100);
        // Strictly rising, so a percentage is not reported twice.
        for (std::size_t i = 1; i < sink.percents.size(); ++i)
            EXPECT_LT(sink.percents[i - 1], sink.percents[i]);
        // A lower bound: further ticks, for instance during long entries, are allowed.
        EXPECT_GE(sink.ticks, static_cast<int>(c.order.size()));
    }
}

// Encryption is a property of the entry, not of the archive: the plain middle entry must come out
// intact although a password is given.
TEST(ZipReader, ReadsAnEntryWithoutEncryptionAmongEncryptedOnes) {
    const RecordingSink sink = ExtractBytes(ReadFixture("mixed.zip"));
    ASSERT_EQ(sink.records.size(), 3u);
    EXPECT_TRUE(sink.records[0].info.encrypted);
    EXPECT_FALSE(sink.records[1].info.encrypted);
    EXPECT_TRUE(sink.records[2].info.encrypted);
    EXPECT_EQ(sink.Find("readme.txt").data, Readme());
    EXPECT_EQ(sink.Find("locked.txt").data, "read only\n");
    EXPECT_EQ(sink.Find(kNumbers).data, Numbers());
    for (const Record& r : sink.records)
        EXPECT_EQ(r.fault, ZipFault::None) << r.info.name;
}

TEST(ZipReader, ConvertsNamesOfDosAndUnixArchives) {
    const RecordingSink dos = ExtractBytes(ReadFixture("dos866.zip"));
    ASSERT_EQ(dos.records.size(), 4u);
    EXPECT_EQ(dos.records[0].info.name, std::string("Отчёт.txt"));
    // Compared whole, not masked, so an extra or missing attribute bit fails.
    EXPECT_EQ(dos.records[0].info.attributes, kZipAttrReadOnly | kZipAttrArchive);
    EXPECT_EQ(dos.records[1].info.name, std::string("Скрытый.txt"));
    EXPECT_EQ(dos.records[1].info.attributes, kZipAttrReadOnly | kZipAttrHidden | kZipAttrArchive);
    // Code page 866 has no letter for the first character of this name, so decoding plain 866
    // bytes could not produce it.
    EXPECT_EQ(dos.records[2].info.name, std::string("Ґрунт.txt"));
    EXPECT_EQ(dos.records[2].data, "ground\n");
    EXPECT_EQ(dos.records[3].info.name, std::string("Имя.txt"));

    const RecordingSink unix1251 = ExtractBytes(ReadFixture("unix1251.zip"));
    ASSERT_EQ(unix1251.records.size(), 1u);
    EXPECT_EQ(unix1251.records[0].info.name, std::string("Привет.txt"));
    EXPECT_EQ(unix1251.records[0].data, "data\n");
}

TEST(ZipReader, PlacesNamesOutside1251UnderTheirTrueNames) {
    const RecordingSink sevenZip = ExtractBytes(ReadFixture("nonrussian.zip"));
    ASSERT_EQ(sevenZip.records.size(), 1u);
    EXPECT_EQ(sevenZip.records[0].info.name, "日本.txt");

    const RecordingSink infoZip = ExtractBytes(ReadFixture("world_infozip.zip"));
    std::vector<std::string> names;
    for (const Record& r : infoZip.records)
        names.push_back(r.info.name);
    // Comparing the whole list checks the number, order and spelling at once. The folder comes
    // first, without a separator at its end.
    EXPECT_EQ(names, (std::vector<std::string>{"Zoë", "Zoë\\李.txt", "Қазақ.txt"}));
    EXPECT_EQ(infoZip.Find("Zoë\\李.txt").data, "world\n");
}

TEST(ZipReader, ReportsFullProgressForAnArchiveOfEmptyEntries) {
    const RecordingSink sink = ExtractBytes(ReadFixture("empty_only.zip"));
    ASSERT_EQ(sink.records.size(), 2u);
    EXPECT_EQ(sink.records[0].fault, ZipFault::None);
    EXPECT_TRUE(sink.records[1].info.isFolder);
    // With no data to extract, the total is zero and a share of it cannot be computed; a single
    // 100 is still due. The braces make a vector of one element, not of 100.
    EXPECT_EQ(sink.percents, std::vector<int>{100});
}

TEST(ZipReader, SkipsEncryptedEntriesUnderAWrongPassword) {
    for (const char* fixture : {"infozip.zip", "7zip.zip", "mixed.zip"}) {
        SCOPED_TRACE(fixture);
        const RecordingSink sink = ExtractBytes(ReadFixture(fixture), "secret2");
        int skipped = 0;
        for (const Record& r : sink.records) {
            if (r.info.encrypted) {
                // One wrong password in 256 passes the check byte; the data
                // then fail to inflate or to match their CRC.
                EXPECT_NE(r.fault, ZipFault::None) << r.info.name;
                // An entry that was begun in spite of the wrong password needs just some fault;
                // one refused at the check byte must say BadPassword.
                if (!r.begun) {
                    EXPECT_EQ(r.fault, ZipFault::BadPassword) << r.info.name;
                    ++skipped;
                }
            } else {
                // Entries without encryption do not depend on the password and must still arrive
                // intact.
                EXPECT_TRUE(r.begun && r.ended) << r.info.name;
                EXPECT_EQ(r.fault, ZipFault::None) << r.info.name;
            }
        }
        // Guards against a reader that begins every entry and fails later, which the checks in the
        // loop would accept.
        EXPECT_GT(skipped, 0);
        // Skipped entries count as done, so progress still reaches the end.
        EXPECT_EQ(sink.percents.back(), 100);
    }
}

// Where one entry lies in an archive, found without the reader under test.
struct RawEntry {
    std::size_t central = 0;  // central directory record
    std::size_t local = 0;    // local header
    // For an encrypted entry this is the first byte of the 12-byte encryption header, so data + 11
    // is its last byte, the one that checks the password.
    std::size_t data = 0;     // first byte of the entry's data
};

using testing::Get16;
using testing::Get32;
using testing::Put32;

// Searches from the back, because the end record closes the archive and the same four bytes could
// occur earlier in packed data.
std::size_t EndRecord(const std::string& zip) {
    return zip.rfind("PK\x05\x06");
}

// Walks the central directory from the offset in the end record until the name matches. The name
// must be given as stored, with forward slashes.
RawEntry Locate(const std::string& zip, const std::string& storedName) {
    std::size_t p = Get32(zip, EndRecord(zip) + 16);
    // The signature of a central record; anything else means the directory is over and the name
    // was not found.
    while (Get32(zip, p) == 0x02014B50) {
        const std::size_t nameSize = Get16(zip, p + 28);
        // Compares exactly nameSize bytes with the whole name, so a name that merely begins with
        // storedName does not match.
        if (zip.compare(p + 46, nameSize, storedName) == 0) {
            RawEntry e;
            e.central = p;
            e.local = Get32(zip, p + 42);
            // The lengths of name and extra field are read from the local header, because its
            // extra field may differ in length from the central one.
            e.data = e.local + 30 + Get16(zip, e.local + 26) + Get16(zip, e.local + 28);
            return e;
        }
        // A record is 46 fixed bytes plus name, extra field and comment. "readme.txt" without the
        // last two takes 56 bytes.
        p += 46 + nameSize + Get16(zip, p + 30) + Get16(zip, p + 32);
    }
    throw std::runtime_error("fixture lacks " + storedName);
}

const std::string kNumbersStored = "Папка/числа.txt";

// Damage confined to one entry: that entry is reported, the others are
// extracted intact.
TEST(ZipReader, ReportsDamageOfOneEntryAndGoesOn) {
    struct Case {
        const char* what;
        const char* fixture;
        std::string entry;
        // A plain function pointer, which the lambdas in the table convert to because they capture
        // nothing.
        void (*damage)(std::string& zip, const RawEntry& e);
        // A changed byte in deflated data may break the stream or still inflate to wrong content,
        // so either fault is right for those rows.
        std::vector<ZipFault> expected;  // any of these
        bool begun;
    } cases[] = {
        {"flipped byte in stored data",
         "7zip.zip",
         "random.bin",
         [](std::string& z, const RawEntry& e) { z[e.data + 5000] ^= 0x10; },
         {ZipFault::CrcMismatch},
         true},
        {"flipped byte in the middle of deflated data",
         "infozip.zip",
         "readme.txt",
         [](std::string& z, const RawEntry& e) { z[e.data + 20] ^= 0x01; },
         {ZipFault::BadData, ZipFault::CrcMismatch},
         true},
        {"flipped byte in the last entry",
         "7zip.zip",
         kNumbersStored,
         [](std::string& z, const RawEntry& e) { z[e.data + 1000] ^= 0x40; },
         {ZipFault::BadData, ZipFault::CrcMismatch},
         true},
        {"flipped check byte",
         "7zip.zip",
         "readme.txt",
         [](std::string& z, const RawEntry& e) { z[e.data + 11] ^= 0x01; },
         {ZipFault::BadPassword},
         false},
        {"flipped check byte, Info-ZIP",
         "infozip_stream.zip",
         kNumbersStored,
         [](std::string& z, const RawEntry& e) { z[e.data + 11] ^= 0x80; },
         {ZipFault::BadPassword},
         false},
        {"stated size larger than the data",
         "7zip.zip",
         "random.bin",
         [](std::string& z, const RawEntry& e) {
             // Both headers get the same value, so they still agree with each other and the fault
             // lies in the entry's data: 20000 bytes arrive where 30000 are stated.
             Put32(z, e.central + 24, 30000);
             Put32(z, e.local + 22, 30000);
         },
         {ZipFault::SizeMismatch},
         true},
        {"stated size smaller than the stored data",
         "7zip.zip",
         "random.bin",
         [](std::string& z, const RawEntry& e) {
             // The opposite case: 20000 stored bytes against 100 stated.
             Put32(z, e.central + 24, 100);
             Put32(z, e.local + 22, 100);
         },
         {ZipFault::SizeMismatch},
         true},
        {"stated size smaller than the inflated data",
         "7zip.zip",
         "readme.txt",
         [](std::string& z, const RawEntry& e) {
             // The inflater would produce 1000 bytes here, so the limit has to hold for its
             // output, not just for stored data.
             Put32(z, e.central + 24, 100);
             Put32(z, e.local + 22, 100);
         },
         {ZipFault::SizeMismatch},
         true},
        {"deflated data cut short",
         "7zip.zip",
         "readme.txt",
         [](std::string& z, const RawEntry& e) {
             // The compressed size includes the 12-byte encryption header, so 28 bytes of the
             // deflated stream are left and it ends too early.
             Put32(z, e.central + 20, 40);
             Put32(z, e.local + 18, 40);
         },
         {ZipFault::BadData},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string zip = ReadFixture(c.fixture);
        // Located before the damage, while the directory is still intact.
        const RawEntry raw = Locate(zip, c.entry);
        c.damage(zip, raw);
        const RecordingSink sink = ExtractBytes(zip);
        // The table holds the stored name that Locate needs, while the sink has the converted one
        // with a backslash.
        const std::string name = c.entry == kNumbersStored ? kNumbers : c.entry;
        for (const Record& r : sink.records) {
            if (r.info.name == name) {
                EXPECT_EQ(r.begun, c.begun);
                EXPECT_NE(std::find(c.expected.begin(), c.expected.end(), r.fault),
                          c.expected.end())
                    << ZipFaultName(r.fault);
                // Whatever the fault, the sink must not get more than the stated size: at most 100
                // bytes where 100 is stated.
                EXPECT_LE(r.data.size(), r.info.size);
            } else {
                EXPECT_EQ(r.fault, ZipFault::None) << r.info.name;
            }
        }
        EXPECT_EQ(sink.percents.back(), 100);
    }
}

// Damage of the archive: ZipError before anything is written.
TEST(ZipReader, RefusesADamagedArchiveBeforeWritingAnything) {
    struct Case {
        const char* what;
        const char* fixture;
        // Gets no RawEntry, unlike the damage functions above, since several rows harm the archive
        // as a whole; the others call Locate themselves.
        void (*damage)(std::string& zip);
        ZipErrorKind expected;
    } cases[] = {
        {"cut off to half", "infozip.zip", [](std::string& z) { z.resize(z.size() / 2); },
         ZipErrorKind::Truncated},
        {"last byte cut off", "7zip.zip", [](std::string& z) { z.pop_back(); },
         ZipErrorKind::Truncated},
        {"end record only", "7zip.zip", [](std::string& z) { z.erase(0, EndRecord(z)); },
         ZipErrorKind::Malformed},
        {"empty file", "7zip.zip", [](std::string& z) { z.clear(); }, ZipErrorKind::Truncated},
        {"central directory outside the file", "infozip.zip",
         [](std::string& z) { Put32(z, EndRecord(z) + 16, static_cast<std::uint32_t>(z.size())); },
         ZipErrorKind::Malformed},
        {"local header outside the file", "infozip.zip",
         [](std::string& z) { Put32(z, Locate(z, kNumbersStored).central + 42, 0x7FFFFFFF); },
         ZipErrorKind::Malformed},
        {"compressed size far beyond the data", "7zip.zip",
         [](std::string& z) {
             const RawEntry e = Locate(z, "readme.txt");
             // Written to both headers, so that the range reaching past the file is what gets
             // refused and not a difference between the headers.
             Put32(z, e.central + 20, 0x7FFFFFF0);
             Put32(z, e.local + 18, 0x7FFFFFF0);
         },
         ZipErrorKind::Malformed},
        {"local name differs", "infozip.zip",
         [](std::string& z) { z[Locate(z, kNumbersStored).local + 30] = 'X'; },
         ZipErrorKind::Malformed},
        {"local method differs", "7zip.zip",
         [](std::string& z) { z[Locate(z, "readme.txt").local + 8] = 0; }, ZipErrorKind::Malformed},
        {"local CRC differs", "7zip.zip",
         [](std::string& z) { z[Locate(z, "readme.txt").local + 14] ^= 1; },
         ZipErrorKind::Malformed},
        {"entry count beyond the directory", "mixed.zip",
         [](std::string& z) {
             // The end record holds the entry count twice, for this disk and in total. Both become
             // 4 where the directory has 3 records; changing the low bytes is enough for such
             // small counts.
             z[EndRecord(z) + 8] = 4;
             z[EndRecord(z) + 10] = 4;
         },
         ZipErrorKind::Malformed},
        {"unknown method", "bzip2.zip", [](std::string&) {}, ZipErrorKind::UnknownMethod},
        {"'..' in a name", "badname.zip", [](std::string&) {}, ZipErrorKind::BadName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string zip = ReadFixture(c.fixture);
        c.damage(zip);
        // Declared outside the try block so that it can be examined after the exception.
        RecordingSink sink;
        try {
            // The source and the reader are built inside the try block, so the error may come from
            // them or from Extract.
            ZipMemorySource source(zip);
            ZipReader reader(source);
            reader.Extract(kPassword, sink);
            ADD_FAILURE() << "no error";
        } catch (const ZipError& e) {
            EXPECT_EQ(e.kind(), c.expected) << e.what();
        }
        // Not even the intact entries before the damaged one may have been begun, so the headers
        // must be checked before the first call to the sink.
        EXPECT_TRUE(sink.records.empty());
    }
}

TEST(ZipReader, MissingArchiveIsAnError) {
    try {
        // The error must come from the constructor, before any reader exists.
        ZipFileSource source(FixturePath("no-such.zip"));
        ADD_FAILURE() << "opened";
    } catch (const ZipError& e) {
        EXPECT_EQ(e.kind(), ZipErrorKind::Open);
    }
}

TEST(ZipReader, ReadsThroughTheFileSource) {
    ZipFileSource source(FixturePath("infozip_stream.zip"));
    ZipReader reader(source);
    EXPECT_EQ(reader.EntryCount(), 7u);
    std::vector<std::string> names;
    // Scan returns the sum of the entry sizes: 1000 + 20000 + 10 for "read only\n" + 13893 =
    // 34903. The empty file and the folders add nothing.
    EXPECT_EQ(reader.Scan([&](const ZipEntryInfo& e) { names.push_back(e.name); }),
              Readme().size() + 20000 + 10 + Numbers().size());
    EXPECT_EQ(names.back(), kNumbers);
    RecordingSink sink;
    // Uses the reader that has already scanned, so a scan must leave it able to extract.
    reader.Extract(kPassword, sink);
    EXPECT_EQ(sink.Find(kNumbers).data, Numbers());
}

// An exception from the sink leaves the reader, and the open entry is closed
// as aborted first so that the engine can drop the unfinished file.
TEST(ZipReader, ClosesTheOpenEntryWhenTheSinkThrows) {
    class FailingSink : public RecordingSink {
    public:
        void WriteData(const unsigned char* data, std::size_t size) override {
            // Records the data before throwing, so the order checks of the base class still run
            // for this call.
            RecordingSink::WriteData(data, size);
            if (records.back().info.name == "random.bin")
                throw std::runtime_error("disk full");
        }
    };
    const std::string zip = ReadFixture("infozip.zip");
    ZipMemorySource source(zip);
    ZipReader reader(source);
    FailingSink sink;
    EXPECT_THROW(reader.Extract(kPassword, sink), std::runtime_error);
    // random.bin is the third entry of this archive; a fourth record would mean that the reader
    // went on after the exception.
    ASSERT_EQ(sink.records.size(), 3u);
    EXPECT_TRUE(sink.records[2].ended);
    EXPECT_EQ(sink.records[2].fault, ZipFault::Aborted);
}

}  // namespace
}  // namespace zirk
