// A 100 MB entry packed by Info-ZIP at test time: the reader's memory must
// not grow with the entry. Every allocation through operator new is counted.
// Native only (CMakeLists.txt): the Windows build has no Info-ZIP to run.
#include "core/zip_reader.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Bytes now allocated, counting the sizes asked for and not the room in front of each block. Both
// counters are constant-initialised, so they already hold zero when other static objects allocate
// before main.
std::atomic<std::size_t> gLive{0};
std::atomic<std::size_t> gPeak{0};

// Room in front of each block for its size, kept at the strictest alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);

// With a kHeader of 16, a request for 100 bytes takes 116, stores 100 at the start and returns the
// address 16 bytes in. A failed malloc leaves the counters untouched.
void* CountedAlloc(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block)
        return nullptr;
    *reinterpret_cast<std::size_t*>(block) = size;
    // The atomic addition returns the new total, so each thread compares the sum it produced
    // itself.
    const std::size_t live = gLive += size;
    std::size_t peak = gPeak.load();
    // A failed exchange reloads peak, so the loop ends once this value is stored or another thread
    // has recorded one at least as high.
    while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
    }
    return block + kHeader;
}

// Takes only pointers from CountedAlloc: it steps back over the header to find the size and the
// address malloc returned.
void CountedFree(void* p) {
    if (!p)
        return;
    auto* block = static_cast<unsigned char*>(p) - kHeader;
    gLive -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

}  // namespace

// Replaces the global operators for the whole program, the test library included. The new and
// delete forms must stay together: a block from here given to another delete would be freed at the
// wrong address.
void* operator new(std::size_t size) {
    if (void* p = CountedAlloc(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAlloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAlloc(size);
}
void operator delete(void* p) noexcept {
    CountedFree(p);
}
void operator delete[](void* p) noexcept {
    CountedFree(p);
}
// The size passed in is not needed, since the header holds it.
void operator delete(void* p, std::size_t) noexcept {
    CountedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    CountedFree(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    CountedFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    CountedFree(p);
}

namespace zirk {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kEntrySize = 100ull * 1024 * 1024;

// Counts and checksums what arrives, keeping none of it.
class ChecksumSink : public ZipSink {
public:
    std::uint64_t bytes = 0;
    std::uint32_t crc = 0;
    // Starts as a fault, so the test fails if EndEntry is never called.
    ZipFault fault = ZipFault::Aborted;
    int lastPercent = -1;

    void BeginEntry(const ZipEntryInfo&) override {}
    void WriteData(const unsigned char* data, std::size_t size) override {
        bytes += size;
        // Each piece continues the checksum of those before it, so the result does not depend on
        // how the data is split.
        crc = static_cast<std::uint32_t>(crc32(crc, data, static_cast<uInt>(size)));
    }
    void EndEntry(const ZipEntryInfo&, ZipFault f) override { fault = f; }
    void Progress(int percent) override { lastPercent = percent; }
};

// Text of pseudo-random words: deflates to about a third, like program files.
std::uint32_t WriteLargeFile(const fs::path& path) {
    static const char* const kWords[] = {"begin ", "end; ", "writeln(", "x := ", "for ",
                                         "to ",    "do ",   "if ",      "then ", "else ",
                                         "var ",   "i, ",   "integer;", "\r\n",  "(* *) "};
    std::ofstream out(path, std::ios::binary);
    std::string chunk;
    std::uint32_t state = 12345;
    std::uint32_t crc = 0;
    std::uint64_t written = 0;
    while (written < kEntrySize) {
        chunk.clear();
        while (chunk.size() < 1024 * 1024) {
            // The fixed seed and wrapping unsigned arithmetic give the same text on every run.
            state = state * 1103515245u + 12345u;
            // The 15 must match the number of words in kWords.
            chunk += kWords[(state >> 16) % 15];
            chunk += std::to_string((state >> 8) & 0xFF);
        }
        // A chunk runs slightly past 1 MB, so the last one is cut. With chunks of 1048580 bytes,
        // 99 go out whole and 1048180 bytes of the next complete the 104857600.
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), kEntrySize - written));
        out.write(chunk.data(), static_cast<std::streamsize>(n));
        crc = static_cast<std::uint32_t>(
            crc32(crc, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(n)));
        written += n;
    }
    return crc;
}

TEST(ZipLarge, HundredMegabyteEntryInFixedMemory) {
    // The process id keeps runs at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("zirk_zip_large_" + std::to_string(getpid()));
    fs::create_directories(dir);
    // Removes the folder on every way out, the skip and failed checks included.
    struct Cleanup {
        fs::path dir;
        ~Cleanup() { fs::remove_all(dir); }
    } cleanup{dir};
    const std::uint32_t expectedCrc = WriteLargeFile(dir / "large.txt");
    // The password makes zip encrypt the entry, so extraction has to decrypt as well as inflate.
    const std::string command =
        "cd '" + dir.string() + "' && zip -q -1 -P large-test large.zip large.txt && rm large.txt";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "Info-ZIP zip is not available";

    ZipFileSource source((dir / "large.zip").string());
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    // Drops the peak left by writing the large file to the present level. The reader is created
    // after this, so its buffers are counted.
    gPeak = gLive.load();
    const std::size_t liveBefore = gLive.load();
    const auto start = std::chrono::steady_clock::now();

    ZipReader reader(source);
    ChecksumSink sink;
    reader.Extract("large-test", sink);

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // ru_maxrss is a high-water mark that never falls, so the difference shows growth beyond the
    // earlier peak. It also covers memory taken by malloc directly, which the counters above do
    // not see.
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(sink.fault, ZipFault::None);
    EXPECT_EQ(sink.bytes, kEntrySize);
    EXPECT_EQ(sink.crc, expectedCrc);
    EXPECT_EQ(sink.lastPercent, 100);
    EXPECT_LT(gPeak.load() - liveBefore, 1024u * 1024u);
    // Resident memory (in KB on Linux) grows by no more than the buffers.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 16 * 1024);
    std::printf("100 MB entry: %.2f s, %.0f MB/s, heap peak %zu KB\n", seconds,
                kEntrySize / 1048576.0 / seconds, (gPeak.load() - liveBefore) / 1024);
}

}  // namespace
}  // namespace zirk
