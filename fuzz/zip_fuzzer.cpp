// Any bytes as an archive: the reader either refuses them with ZipError or
// delivers entries whose names stay inside the destination, in the order
// the sink contract promises, never more bytes than an entry states.
// With ZIRK_FUZZ_REPORT_INTACT set, each input's count of encrypted entries
// that came out whole goes to stderr: the suite checks with it that the
// seeds decrypt under the fuzzer's password, so that runs reach inflate.
#include "core/zip_names.h"
#include "core/zip_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#ifndef ZIRK_FUZZ_PASSWORD
#error "ZIRK_FUZZ_PASSWORD must name the data volumes' password"
#endif

namespace {

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// Independent of IsSafeZipName: a relative name whose parts are never empty,
// "." or "..", and no drive or stream colon.
bool StaysInside(std::string_view name) {
    if (name.empty() || name.front() == '\\' || name.front() == '/')
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (part.find(':') != std::string_view::npos)
            return false;
        start = end + 1;
    }
    return true;
}

class CheckingSink final : public zirk::ZipSink {
public:
    void BeginEntry(const zirk::ZipEntryInfo& entry) override {
        Check(!open_);
        Check(StaysInside(entry.name) && zirk::IsSafeZipName(entry.name));
        open_ = true;
        written_ = 0;
    }
    void WriteData(const unsigned char* data, std::size_t size) override {
        Check(open_ && data != nullptr);
        written_ += size;
    }
    void EndEntry(const zirk::ZipEntryInfo& entry, zirk::ZipFault fault) override {
        Check(open_);
        open_ = false;
        Check(written_ <= entry.size);
        if (fault == zirk::ZipFault::None)
            Check(written_ == entry.size);
        if (fault == zirk::ZipFault::None && entry.encrypted && entry.size > 0)
            ++intactEncrypted_;
        if (entry.isFolder)
            Check(written_ == 0);
    }
    void SkipEntry(const zirk::ZipEntryInfo& entry, zirk::ZipFault) override {
        Check(!open_);
        Check(StaysInside(entry.name));
    }
    void Progress(int percent) override { Check(percent >= 0 && percent <= 100); }
    bool open() const { return open_; }
    int intactEncrypted() const { return intactEncrypted_; }

private:
    bool open_ = false;
    int intactEncrypted_ = 0;
    std::uint64_t written_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    zirk::ZipMemorySource source(bytes);
    CheckingSink sink;
    try {
        zirk::ZipReader reader(source);
        // The two-thread pipeline on a share of the inputs: its hand-over of
        // faults must give the same safety as the plain loop.
        reader.SetPipelined(size % 8 == 0);
        reader.Scan([](const zirk::ZipEntryInfo& entry) { Check(StaysInside(entry.name)); });
        reader.Extract(ZIRK_FUZZ_PASSWORD, sink);
    } catch (const zirk::ZipError&) {
    }
    Check(!sink.open());
    if (std::getenv("ZIRK_FUZZ_REPORT_INTACT") != nullptr)
        std::fprintf(stderr, "zip_fuzzer: %d encrypted entries intact\n", sink.intactEncrypted());
    return 0;
}
