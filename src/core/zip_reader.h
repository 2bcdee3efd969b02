// Reading a ZIP archive entry by entry, in central-directory order, into a
// sink: stored and deflated entries, traditional PKWARE decryption, data
// descriptors, ZIP64 sizes. Memory stays fixed: the archive is read in
// bounded pieces and every entry streams through fixed buffers.
//
// Two kinds of fault. A fault of the archive (unreadable, cut off, offsets
// outside the file, a local header that disagrees with the central
// directory, an unknown method, a refused name) throws ZipError. A fault of
// one entry (wrong password, bad compressed data, wrong size, wrong CRC) is
// reported to the sink and extraction goes on with the next entry.
//
// On a machine with more than one core, reading and decryption run on a
// worker thread that fills a small ring of fixed buffers ahead of the
// inflating thread. The sink is still called only on the thread that calls
// Extract, in the same order and with the same results, and a fault the
// worker meets reaches the caller as the same ZipError.
#pragma once

#include "core/zip_source.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zirk {

enum class ZipFault {
    None,
    BadPassword,   // the check byte of the decrypted header differs
    BadData,       // the compressed data cannot be inflated or end early
    SizeMismatch,  // more or fewer bytes than the stated size
    CrcMismatch,   // the data are complete but their CRC-32 differs
    Aborted,       // an exception stopped the entry (see ZipSink)
};

const char* ZipFaultName(ZipFault fault);

// Windows file attribute bits as the entry carries them.
inline constexpr std::uint32_t kZipAttrReadOnly = 0x01;
inline constexpr std::uint32_t kZipAttrHidden = 0x02;
inline constexpr std::uint32_t kZipAttrSystem = 0x04;
inline constexpr std::uint32_t kZipAttrDirectory = 0x10;
inline constexpr std::uint32_t kZipAttrArchive = 0x20;

struct ZipEntryInfo {
    std::uint64_t index = 0;  // position in the central directory, from 0
    // Program text with backslashes, checked by IsSafeZipName; a folder
    // entry's name has no trailing backslash.
    std::string name;
    bool isFolder = false;
    bool encrypted = false;
    std::uint64_t size = 0;     // uncompressed size the archive states
    std::uint16_t dosDate = 0;  // modification time as stored (local time)
    std::uint16_t dosTime = 0;
    std::uint32_t attributes = 0;  // kZipAttr* bits
};

// What the reader produces. Per entry, in central-directory order, either
// SkipEntry (wrong password: nothing may be written, not even an empty file)
// or BeginEntry, WriteData for each piece (file entries only), EndEntry.
// If an exception leaves the reader between BeginEntry and EndEntry (a
// damaged archive, or an exception from the sink itself), EndEntry is called
// with ZipFault::Aborted first, so the sink can drop the unfinished file.
// Exceptions from the sink otherwise pass through the reader unchanged.
class ZipSink {
public:
    virtual ~ZipSink() = default;
    virtual void BeginEntry(const ZipEntryInfo& entry) = 0;
    virtual void WriteData(const unsigned char* data, std::size_t size) = 0;
    // fault None: the entry is complete and intact (its CRC checked).
    virtual void EndEntry(const ZipEntryInfo& entry, ZipFault fault) = 0;
    virtual void SkipEntry(const ZipEntryInfo& /*entry*/, ZipFault /*fault*/) {}
    // Every entry as Extract's scan finds it, in order, before any is
    // extracted: a sink may prepare for what comes.
    virtual void Listed(const ZipEntryInfo& /*entry*/) {}
    // Part of the archive's total uncompressed size done, 0..100, reported
    // when it changes; 100 for an archive whose total is 0.
    virtual void Progress(int /*percent*/) {}
    // Called once per buffer read and at least once per entry, so a window
    // can process its pending messages during long work.
    virtual void Tick() {}
};

class ZipReader {
public:
    // Reads the end records. Throws ZipError for a file that is not a
    // complete single-part archive.
    explicit ZipReader(ZipSource& source);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Number of entries in the central directory.
    std::uint64_t EntryCount() const { return entryCount_; }

    // Walks the whole central directory and each local header, checking
    // every structure and name, without reading entry data. Calls visit
    // (if given) for each entry and returns the total uncompressed size.
    // Throws ZipError on the first fault.
    std::uint64_t Scan(const std::function<void(const ZipEntryInfo&)>& visit = {});

    // Scans first, so that a damaged central directory or a refused name
    // stops the archive before anything is written, then extracts every
    // entry into the sink. Encrypted entries are decrypted with password,
    // entries without encryption are read as they are.
    void Extract(std::string_view password, ZipSink& sink);

    // Whether Extract reads and decrypts on a second thread. On by default
    // when the machine has more than one core; both ways give the same
    // results.
    void SetPipelined(bool pipelined) { pipelined_ = pipelined; }
    bool Pipelined() const { return pipelined_; }

private:
    struct Entry;
    class DirectoryWalker;

    struct Inflater;
    struct Batch;
    class Producer;
    class Feed;

    void ReadEntry(DirectoryWalker& walker, Entry& entry);
    void ReadLocalHeader(Entry& entry);
    void ReadExact(std::uint64_t offset, unsigned char* buffer, std::size_t size);
    void Tick();
    void ExtractEntry(const Entry& entry, bool passwordOk, Feed& feed, ZipSink& sink);
    ZipFault CopyStored(const Entry& entry, Feed& feed, ZipSink& sink);
    ZipFault Inflate(const Entry& entry, Feed& feed, ZipSink& sink);
    void Deliver(const unsigned char* data, std::size_t size, ZipSink& sink);
    void ReportProgress(ZipSink& sink);

    ZipSource& source_;
    std::uint64_t entryCount_ = 0;
    std::uint64_t directoryOffset_ = 0;
    std::uint64_t directorySize_ = 0;
    bool pipelined_;

    // State of the running extraction.
    ZipSink* sink_ = nullptr;
    std::uint64_t total_ = 0;
    std::uint64_t done_ = 0;
    int lastPercent_ = -1;
    std::uint32_t crc_ = 0;      // of the current entry's output so far
    std::uint64_t written_ = 0;  // bytes of the current entry delivered

    // Fixed buffers, allocated once per reader (the input ring lives only
    // during Extract).
    std::vector<unsigned char> output_;
    std::vector<unsigned char> header_;
    std::unique_ptr<Inflater> inflater_;
};

}  // namespace zirk
