// Reading and decryption on a worker thread must change nothing the sink can
// see: every archive and every fault gives the same calls, data, progress
// and exception with the pipeline as without it.
#include "core/zip_reader.h"

#include "core/text.h"
#include "zip_bytes.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace zirk {
namespace {

constexpr const char* kPassword = "secret1";
constexpr std::uint64_t kNowhere = std::numeric_limits<std::uint64_t>::max();

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing " + path);
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

std::string Fixture(const std::string& name) {
    const char* root = std::getenv("ZIRK_FIXTURES");
    if (!root)
        throw std::runtime_error("ZIRK_FIXTURES is not set");
    return ReadFile(std::string(root) + "/zip/" + name);
}

using testing::Get16;
using testing::Get32;
using testing::Put32;

struct RawEntry {
    std::size_t central = 0;
    std::size_t local = 0;
    std::size_t data = 0;  // first byte of the (encrypted) data
    std::uint32_t compressed = 0;
};

// Where the entry's records lie, found through the central directory.
RawEntry Locate(const std::string& zip, const std::string& storedName) {
    std::size_t p = Get32(zip, zip.rfind("PK\x05\x06") + 16);
    while (Get32(zip, p) == 0x02014B50) {
        const std::size_t nameSize = Get16(zip, p + 28);
        if (zip.compare(p + 46, nameSize, storedName) == 0) {
            RawEntry e;
            e.central = p;
            e.local = Get32(zip, p + 42);
            e.data = e.local + 30 + Get16(zip, e.local + 26) + Get16(zip, e.local + 28);
            e.compressed = Get32(zip, p + 20);
            return e;
        }
        p += 46 + nameSize + Get16(zip, p + 30) + Get16(zip, p + 32);
    }
    throw std::runtime_error("archive lacks " + storedName);
}

// An archive in memory whose reads can fail: the failOnHit-th read that
// covers failAt throws a read error, or (cut) the file ends at failAt from
// then on, as if it were cut while being read. Counts the reads covering
// failAt either way.
class FlakySource final : public ZipSource {
public:
    explicit FlakySource(const std::string& data) : memory_(data), size_(data.size()) {}

    std::uint64_t failAt = kNowhere;
    int failOnHit = 1;
    bool cut = false;

    int Hits() const { return hits_; }
    std::uint64_t Size() const override { return size_; }
    std::size_t Read(std::uint64_t offset, void* buffer, std::size_t size) override {
        if (failAt != kNowhere && offset <= failAt && failAt < offset + size &&
            ++hits_ == failOnHit) {
            if (!cut)
                throw ZipError(ZipErrorKind::Read, "injected read failure");
            ended_ = true;
        }
        if (ended_) {
            if (offset >= failAt)
                return 0;
            size = static_cast<std::size_t>(std::min<std::uint64_t>(size, failAt - offset));
        }
        return memory_.Read(offset, buffer, size);
    }

private:
    ZipMemorySource memory_;
    std::uint64_t size_;
    int hits_ = 0;
    bool ended_ = false;
    // The reading thread is the only caller during extraction; the test
    // thread looks again only after Extract returned.
};

// Everything the reader tells a sink, as text: entry data as size and CRC.
class LogSink : public ZipSink {
public:
    std::vector<std::string> log;

    void BeginEntry(const ZipEntryInfo& entry) override {
        log.push_back("begin " + entry.name + " " + std::to_string(entry.size));
        crc_ = 0;
        size_ = 0;
    }
    void WriteData(const unsigned char* data, std::size_t size) override {
        crc_ = static_cast<std::uint32_t>(crc32(crc_, data, static_cast<uInt>(size)));
        size_ += size;
    }
    void EndEntry(const ZipEntryInfo& entry, ZipFault fault) override {
        log.push_back("end " + entry.name + " " + ZipFaultName(fault) + " " +
                      std::to_string(size_) + " " + std::to_string(crc_));
    }
    void SkipEntry(const ZipEntryInfo& entry, ZipFault fault) override {
        log.push_back("skip " + entry.name + " " + ZipFaultName(fault));
    }
    void Progress(int percent) override { log.push_back("progress " + std::to_string(percent)); }

private:
    std::uint32_t crc_ = 0;
    std::uint64_t size_ = 0;
};

struct Outcome {
    std::vector<std::string> log;
    std::string error;  // "ZipError <kind>", or the text of another exception

    int Count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& line : log)
            n += line.rfind(prefix, 0) == 0;
        return n;
    }
    int Intact() const {
        int n = 0;
        for (const std::string& line : log)
            n += line.rfind("end ", 0) == 0 && line.find(" ok ") != std::string::npos;
        return n;
    }
};

Outcome Extract(ZipSource& source, const char* password, bool pipelined,
                std::uint64_t throwAt = ~std::uint64_t{0});

// How many reads cover offset during an intact extraction: the last of them
// is the extraction's own (the first ones may be the search for the end
// records and the scan of the local headers).
int Hits(const std::string& zip, std::uint64_t offset) {
    FlakySource source(zip);
    source.failAt = offset;
    source.failOnHit = 0;
    Extract(source, kPassword, false);
    return source.Hits();
}

// Index of the entry in the central directory.
int IndexOf(const std::string& zip, const std::string& name) {
    ZipMemorySource source(zip);
    ZipReader reader(source);
    int index = -1;
    reader.Scan([&](const ZipEntryInfo& e) {
        if (e.name == name)
            index = static_cast<int>(e.index);
    });
    return index;
}

// Name of the entry at index.
[[maybe_unused]] std::string NameAt(const std::string& zip, std::uint64_t index) {
    ZipMemorySource source(zip);
    ZipReader reader(source);
    std::string name;
    reader.Scan([&](const ZipEntryInfo& e) {
        if (e.index == index)
            name = e.name;
    });
    return name;
}

// Extracts with the pipeline on or off; the sink throws in the data of the
// entry at throwAt.
Outcome Extract(ZipSource& source, const char* password, bool pipelined, std::uint64_t throwAt) {
    class Sink : public LogSink {
    public:
        std::uint64_t throwAt = kNowhere;
        std::uint64_t current = 0;
        void BeginEntry(const ZipEntryInfo& entry) override {
            current = entry.index;
            LogSink::BeginEntry(entry);
        }
        void WriteData(const unsigned char* data, std::size_t size) override {
            LogSink::WriteData(data, size);
            if (current == throwAt)
                throw std::runtime_error("disk full");
        }
    };
    Outcome outcome;
    Sink sink;
    sink.throwAt = throwAt;
    try {
        ZipReader reader(source);
        reader.SetPipelined(pipelined);
        EXPECT_EQ(reader.Pipelined(), pipelined);
        reader.Extract(password, sink);
    } catch (const ZipError& e) {
        outcome.error = "ZipError " + std::to_string(static_cast<int>(e.kind()));
    } catch (const std::exception& e) {
        outcome.error = e.what();
    }
    outcome.log = std::move(sink.log);
    return outcome;
}

// Runs both ways on fresh sources made by the same recipe and checks that
// the outcomes agree; returns the outcome.
template <typename MakeSource>
Outcome ExtractBothWays(MakeSource make, const char* password, std::uint64_t throwAt = kNowhere) {
    FlakySource single = make();
    FlakySource piped = make();
    const Outcome one = Extract(single, password, false, throwAt);
    const Outcome two = Extract(piped, password, true, throwAt);
    EXPECT_EQ(one.error, two.error);
    EXPECT_EQ(one.log, two.log);
    return two;
}

TEST(ZipPipeline, FixturesGiveTheSameResultBothWays) {
    const struct {
        const char* file;
        const char* password;
        int ended;    // entries begun and ended intact
        int skipped;  // entries skipped for the password
    } cases[] = {
        {"infozip.zip", kPassword, 7, 0},        {"infozip64.zip", kPassword, 7, 0},
        {"infozip_stream.zip", kPassword, 7, 0}, {"7zip.zip", kPassword, 7, 0},
        {"mixed.zip", kPassword, -1, -1},        {"infozip.zip", "wrong", 2, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " / " + c.password);
        const std::string zip = Fixture(c.file);
        const Outcome outcome = ExtractBothWays([&] { return FlakySource(zip); }, c.password);
        EXPECT_EQ(outcome.error, "");
        if (c.ended >= 0) {
            EXPECT_EQ(outcome.Count("end"), c.ended);
            EXPECT_EQ(outcome.Count("skip"), c.skipped);
        }
        EXPECT_EQ(outcome.Count("progress 100"), 1);
    }
}

// A read error or a cut file inside the data of an entry the inflater needs
// aborts that entry and stops the archive with the same error both ways; a
// sink exception does the same.
TEST(ZipPipeline, FaultsInFixturesGiveTheSameResultBothWays) {
    const std::string zip = Fixture("infozip.zip");
    const RawEntry random = Locate(zip, "random.bin");
    const RawEntry numbers = Locate(zip, "Папка/числа.txt");
    const auto randomIndex = static_cast<std::uint64_t>(IndexOf(zip, "random.bin"));
    const struct {
        const char* what;
        std::uint64_t failAt;  // the extraction's read there fails
        bool cut;
        std::uint64_t throwAt;
        const char* error;
        bool randomAborted;
    } cases[] = {
        {"read error in data", random.data + random.compressed / 2, false, kNowhere, "ZipError 1",
         true},
        {"cut in data", random.data + 100, true, kNowhere, "ZipError 2", true},
        {"read error in the encryption header", random.data + 3, false, kNowhere, "ZipError 1",
         false},
        {"read error in a local header", numbers.local + 4, false, kNowhere, "ZipError 1", false},
        {"cut at a local header", numbers.local + 10, true, kNowhere, "ZipError 2", false},
        {"sink throws", kNowhere, false, randomIndex, "disk full", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int hit = Hits(zip, c.failAt);
        const Outcome outcome = ExtractBothWays(
            [&] {
                FlakySource source(zip);
                source.failAt = c.failAt;
                source.failOnHit = hit;
                source.cut = c.cut;
                return source;
            },
            kPassword, c.throwAt);
        EXPECT_EQ(outcome.error, c.error);
        // An entry begun is always ended, the interrupted one as aborted.
        EXPECT_EQ(outcome.Count("begin"), outcome.Count("end"));
        EXPECT_EQ(outcome.Count("end random.bin aborted"), c.randomAborted ? 1 : 0);
        EXPECT_GE(outcome.Intact(), 2);
        EXPECT_EQ(outcome.Count("end " + std::string("Папка\\числа.txt")), 0);
    }
}

#ifndef _WIN32
namespace fs = std::filesystem;

// An archive of many batches packed by Info-ZIP: hundreds of small files
// around a large compressible file and an incompressible one (stored).
class ManyBatches : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("zirk_zip_pipeline_" + std::to_string(getpid()));
        fs::create_directories(dir_ / "a");
        fs::create_directories(dir_ / "z" / "deep");
        std::mt19937 random(20260101);
        auto text = [&](std::size_t size) {
            std::string s;
            while (s.size() < size)
                s += "line " + std::to_string(random() % 100000) + " of the data set\n";
            s.resize(size);
            return s;
        };
        auto write = [](const fs::path& path, const std::string& data) {
            std::ofstream(path, std::ios::binary) << data;
        };
        for (int i = 0; i < 300; ++i) {
            write(dir_ / "a" / (std::to_string(1000 + i) + ".txt"), text(100 + random() % 3000));
            write(dir_ / "z" / "deep" / (std::to_string(1000 + i) + ".txt"), text(random() % 2000));
        }
        write(dir_ / "big.txt", text(1500 * 1024));
        std::string noise(400 * 1024, '\0');
        for (char& c : noise)
            c = static_cast<char>(random());
        write(dir_ / "noise.bin", noise);
        const std::string command = "cd '" + dir_.string() + "' && zip -q -r -P " + kPassword +
                                    " many.zip a big.txt noise.bin z";
        if (std::system(command.c_str()) == 0)
            zip_ = ReadFile((dir_ / "many.zip").string());
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    void SetUp() override {
        if (zip_.empty())
            GTEST_SKIP() << "Info-ZIP zip is not available";
    }

    static fs::path dir_;
    static std::string zip_;
};
fs::path ManyBatches::dir_;
std::string ManyBatches::zip_;

TEST_F(ManyBatches, FaultsGiveTheSameResultBothWays) {
    const RawEntry big = Locate(zip_, "big.txt");
    const RawEntry noise = Locate(zip_, "noise.bin");
    const int count = 605;  // 600 files, big.txt, noise.bin and the folders a, z, z/deep
    const int bigIndex = IndexOf(zip_, "big.txt");
    const int noiseIndex = IndexOf(zip_, "noise.bin");
    const int lateIndex = 500;
    std::string lateName = NameAt(zip_, lateIndex);
    std::replace(lateName.begin(), lateName.end(), '\\', '/');
    const RawEntry late = Locate(zip_, lateName);
    std::string damaged = zip_;
    damaged[big.data + big.compressed / 2] ^= 0x55;
    const struct {
        const char* what;
        const std::string* zip;
        std::uint64_t failAt;  // the extraction's read there fails
        bool cut;
        std::uint64_t throwAt;
        const char* error;
        int intact;  // entries ended intact
    } cases[] = {
        {"intact", &zip_, kNowhere, false, kNowhere, "", count},
        {"damaged deflated data", &damaged, kNowhere, false, kNowhere, "", count - 1},
        {"read error deep in the large entry", &zip_, big.data + big.compressed - 1000, false,
         kNowhere, "ZipError 1", bigIndex},
        {"cut in the stored entry", &zip_, noise.data + 300 * 1024, true, kNowhere, "ZipError 2",
         noiseIndex},
        {"read error at a late local header", &zip_, late.local, false, kNowhere, "ZipError 1",
         lateIndex},
        {"sink throws in the large entry", &zip_, kNowhere, false,
         static_cast<std::uint64_t>(bigIndex), "disk full", bigIndex},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int hit = Hits(*c.zip, c.failAt);
        const Outcome outcome = ExtractBothWays(
            [&] {
                FlakySource source(*c.zip);
                source.failAt = c.failAt;
                source.failOnHit = hit;
                source.cut = c.cut;
                return source;
            },
            kPassword, c.throwAt);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.Count("begin"), outcome.Count("end"));
        EXPECT_EQ(outcome.Intact(), c.intact);
    }
}

// Data the inflater never needed (the directory states a compressed size
// longer than the deflated stream) are read ahead by the pipeline; a read
// error there must not stop the archive, as it would not without the
// pipeline reading ahead.
TEST_F(ManyBatches, FailureInDataNotNeededIsIgnoredBothWays) {
    std::string zip = zip_;
    const RawEntry early = Locate(zip, "a/1005.txt");
    const std::uint32_t longer = early.compressed + 600 * 1024;
    ASSERT_LT(early.data + longer, Get32(zip, zip.rfind("PK\x05\x06") + 16));
    Put32(zip, early.central + 20, longer);
    // The read of the early entry's unneeded rest comes just before the read
    // of the later entry whose data lie there.
    const std::uint64_t failAt = early.data + 400 * 1024;
    const int hit = Hits(zip, failAt) - 1;
    ASSERT_GE(hit, 1);
    const Outcome outcome = ExtractBothWays(
        [&] {
            FlakySource source(zip);
            source.failAt = failAt;
            source.failOnHit = hit;
            return source;
        },
        kPassword);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.Intact(), 605);
}

// The content arrives intact: every file's CRC as Info-ZIP stored it, and
// the large file byte for byte.
TEST_F(ManyBatches, ContentMatchesTheFilesPacked) {
    class Collect : public ZipSink {
    public:
        std::string big;
        std::string name;
        int intact = 0;
        void BeginEntry(const ZipEntryInfo& entry) override { name = entry.name; }
        void WriteData(const unsigned char* data, std::size_t size) override {
            if (name == "big.txt")
                big.append(reinterpret_cast<const char*>(data), size);
        }
        void EndEntry(const ZipEntryInfo&, ZipFault fault) override {
            intact += fault == ZipFault::None;
        }
    };
    ZipMemorySource source(zip_);
    ZipReader reader(source);
    reader.SetPipelined(true);
    Collect sink;
    reader.Extract(kPassword, sink);
    EXPECT_EQ(sink.intact, 605);
    EXPECT_TRUE(sink.big == ReadFile((dir_ / "big.txt").string()));
}
#endif

}  // namespace
}  // namespace zirk
