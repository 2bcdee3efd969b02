#include "core/zip_reader.h"

#include "core/zip_crypto.h"
#include "core/zip_fields.h"
#include "core/zip_names.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

namespace zirk {
namespace {

// Record signatures.
constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint32_t kZip64EndSignature = 0x06064B50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;

// End of central directory record.
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kEndDisk = 4;
constexpr std::size_t kEndDirectoryDisk = 6;
constexpr std::size_t kEndEntriesOnDisk = 8;
constexpr std::size_t kEndEntries = 10;
constexpr std::size_t kEndDirectorySize = 12;
constexpr std::size_t kEndDirectoryOffset = 16;
constexpr std::size_t kEndCommentSize = 20;
constexpr std::size_t kMaxComment = 0xFFFF;

// ZIP64 end locator and record.
constexpr std::size_t kLocatorSize = 20;
constexpr std::size_t kLocatorEndOffset = 8;
constexpr std::size_t kLocatorDisks = 16;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kZip64EndDisk = 16;
constexpr std::size_t kZip64EndDirectoryDisk = 20;
constexpr std::size_t kZip64EndEntriesOnDisk = 24;
constexpr std::size_t kZip64EndEntries = 32;
constexpr std::size_t kZip64EndDirectorySize = 40;
constexpr std::size_t kZip64EndDirectoryOffset = 48;

// Central directory entry.
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kCentralMadeBy = 4;
constexpr std::size_t kCentralFlags = 8;
constexpr std::size_t kCentralMethod = 10;
constexpr std::size_t kCentralTime = 12;
constexpr std::size_t kCentralDate = 14;
constexpr std::size_t kCentralCrc = 16;
constexpr std::size_t kCentralCompressed = 20;
constexpr std::size_t kCentralUncompressed = 24;
constexpr std::size_t kCentralNameSize = 28;
constexpr std::size_t kCentralExtraSize = 30;
constexpr std::size_t kCentralCommentSize = 32;
constexpr std::size_t kCentralExternalAttributes = 38;
constexpr std::size_t kCentralLocalOffset = 42;

// Local file header.
constexpr std::size_t kLocalSize = 30;
constexpr std::size_t kLocalFlags = 6;
constexpr std::size_t kLocalMethod = 8;
constexpr std::size_t kLocalTime = 10;
constexpr std::size_t kLocalCrc = 14;
constexpr std::size_t kLocalCompressed = 18;
constexpr std::size_t kLocalUncompressed = 22;
constexpr std::size_t kLocalNameSize = 26;
constexpr std::size_t kLocalExtraSize = 28;

// General purpose flags.
constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagDescriptor = 0x0008;
constexpr std::uint16_t kFlagStrongEncryption = 0x0040;
constexpr std::uint16_t kFlagMaskedDirectory = 0x2000;

constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;

constexpr std::uint16_t kZip64Extra = 0x0001;
constexpr std::uint32_t kZip64Marker = 0xFFFFFFFF;

// Buffer sizes: large enough that the per-buffer work (a read, the hook, a
// hand-over between threads) disappears beside decryption and inflation,
// small enough to stay in cache.
constexpr std::size_t kBatchSize = 128 * 1024;
constexpr std::size_t kOutputSize = 256 * 1024;
// Batches in the ring between the reading and the inflating thread: one
// being filled, one being inflated, the rest absorb uneven pieces.
constexpr std::size_t kRingSize = 4;
// A batch closes when this many pieces are in it (bounds its bookkeeping
// for archives of tiny files) or when a data piece would be smaller than
// kMinPiece while more data are to come.
constexpr std::size_t kMaxPieces = 1024;
constexpr std::size_t kMinPiece = 16 * 1024;
// Holds the largest central directory record (fixed part, name, extra,
// comment are taken one at a time, each at most 64 KB).
constexpr std::size_t kDirectoryBufferSize = 128 * 1024;

[[noreturn]] void Fail(ZipErrorKind kind, const std::string& what) {
    throw ZipError(kind, "damaged ZIP archive: " + what);
}

[[noreturn]] void FailEntry(ZipErrorKind kind, std::uint64_t index, const std::string& what) {
    Fail(kind, "entry " + std::to_string(index) + ": " + what);
}

// The 64-bit values of a ZIP64 extended information field: present, in
// this order, only for the fields whose 32-bit value is the marker.
struct Zip64Values {
    std::uint64_t uncompressed;
    std::uint64_t compressed;
    std::uint64_t offset;
};

bool ApplyZip64(std::string_view extra, Zip64Values& values, bool wantUncompressed,
                bool wantCompressed, bool wantOffset) {
    for (const auto [id, data] : ExtraBlocks(extra)) {
        if (id != kZip64Extra)
            continue;
        const auto* field = reinterpret_cast<const unsigned char*>(data.data());
        std::size_t left = data.size();
        for (auto [want, target] : {std::pair{wantUncompressed, &values.uncompressed},
                                    std::pair{wantCompressed, &values.compressed},
                                    std::pair{wantOffset, &values.offset}}) {
            if (!want)
                continue;
            if (left < 8)
                return false;
            *target = Le64(field);
            field += 8;
            left -= 8;
        }
        return true;
    }
    return false;
}

std::uint32_t Attributes(std::uint8_t host, std::uint32_t external, bool folder) {
    std::uint32_t attributes = external & (kZipAttrReadOnly | kZipAttrHidden | kZipAttrSystem |
                                           kZipAttrDirectory | kZipAttrArchive);
    const std::uint32_t mode = external >> 16;
    if (!IsDosZipHost(host) && mode != 0) {
        // A Unix mode: read-only means no write permission for the owner.
        if (mode & 0200)
            attributes &= ~kZipAttrReadOnly;
        else
            attributes |= kZipAttrReadOnly;
        if ((mode & 0170000) == 0040000)
            attributes |= kZipAttrDirectory;
    }
    if (folder)
        attributes |= kZipAttrDirectory;
    return attributes;
}

std::uint32_t Crc32(std::uint32_t crc, const unsigned char* data, std::size_t size) {
    return static_cast<std::uint32_t>(crc32(crc, data, static_cast<uInt>(size)));
}

}  // namespace

const char* ZipFaultName(ZipFault fault) {
    switch (fault) {
        case ZipFault::None:
            return "ok";
        case ZipFault::BadPassword:
            return "wrong password";
        case ZipFault::BadData:
            return "bad compressed data";
        case ZipFault::SizeMismatch:
            return "size mismatch";
        case ZipFault::CrcMismatch:
            return "CRC mismatch";
        case ZipFault::Aborted:
            return "aborted";
    }
    return "unknown";
}

struct ZipReader::Entry {
    ZipEntryInfo info;
    std::string storedName;  // the bytes of the central directory
    std::string extra;
    std::uint8_t host = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t localOffset = 0;
    // From the local header, which is what the writer had in hand when it
    // encrypted the data.
    std::uint16_t localFlags = 0;
    std::uint16_t localTime = 0;
    std::uint64_t dataOffset = 0;
};

struct ZipReader::Inflater {
    z_stream stream{};

    Inflater() {
        // Raw deflate: the ZIP entry carries no zlib header.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            throw std::bad_alloc();
    }
    ~Inflater() { inflateEnd(&stream); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

// Reads the central directory front to back through one fixed buffer.
class ZipReader::DirectoryWalker {
public:
    // tick: call the sink's Tick after each read (only on the sink's thread).
    DirectoryWalker(ZipReader& reader, bool tick)
        : reader_(reader),
          tick_(tick),
          position_(reader.directoryOffset_),
          end_(reader.directoryOffset_ + reader.directorySize_),
          buffer_(kDirectoryBufferSize) {}

    // The next size bytes of the directory (size at most 64 KB), valid until
    // the next call.
    const unsigned char* Take(std::size_t size, std::uint64_t index) {
        if (available_ < size) {
            std::memmove(buffer_.data(), buffer_.data() + start_, available_);
            start_ = 0;
            const std::uint64_t left = end_ - position_;
            if (available_ + left < size)
                FailEntry(ZipErrorKind::Malformed, index, "runs past the central directory");
            const auto n = static_cast<std::size_t>(
                std::min<std::uint64_t>(buffer_.size() - available_, left));
            reader_.ReadExact(position_, buffer_.data() + available_, n);
            if (tick_)
                reader_.Tick();
            position_ += n;
            available_ += n;
        }
        const unsigned char* data = buffer_.data() + start_;
        start_ += size;
        available_ -= size;
        return data;
    }

private:
    ZipReader& reader_;
    bool tick_;
    std::uint64_t position_;
    std::uint64_t end_;
    std::vector<unsigned char> buffer_;
    std::size_t start_ = 0;
    std::size_t available_ = 0;
};

// What the reading half hands to the inflating half: pieces in archive
// order, each entry as an Entry piece followed (for a file whose password
// checks) by its data pieces and EndOfData. A Failure piece carries the
// exception the reading half met; nothing follows it.
struct ZipReader::Batch {
    struct Piece {
        enum class Kind : std::uint8_t { Entry, Data, EndOfData, Failure, Finished };
        Kind kind;
        bool passwordOk;     // Entry: false when the check byte differs
        std::uint32_t at;    // Entry: index in entries; Data: offset in bytes
        std::uint32_t size;  // Data
    };

    std::vector<unsigned char> bytes = std::vector<unsigned char>(kBatchSize);
    std::size_t used = 0;
    std::vector<Piece> pieces;
    std::vector<Entry> entries;  // reused: only the first entryCount count
    std::size_t entryCount = 0;
    std::exception_ptr failure;

    void Clear() {
        used = 0;
        pieces.clear();
        entryCount = 0;
        failure = nullptr;
    }
    Entry& NewEntry() {
        if (entryCount == entries.size())
            entries.emplace_back();
        return entries[entryCount++];
    }
    bool Last() const {
        return !pieces.empty() && (pieces.back().kind == Piece::Kind::Failure ||
                                   pieces.back().kind == Piece::Kind::Finished);
    }
};

// The reading half: walks the directory and local headers, checks the
// password and reads and decrypts the data, batch by batch. Touches the
// source and nothing the inflating half uses.
class ZipReader::Producer {
    using Piece = Batch::Piece;

public:
    Producer(ZipReader& reader, std::string_view password)
        : reader_(reader), walker_(reader, false), password_(password) {}

    // Fills batch with the pieces that follow, up to its capacity, the end
    // of the archive or a failure. Never throws: a failure becomes a piece.
    void Fill(Batch& batch) noexcept {
        batch.Clear();
        try {
            FillPieces(batch);
        } catch (...) {
            batch.failure = std::current_exception();
            batch.pieces.push_back({Piece::Kind::Failure, false, 0, 0});
        }
    }

    // Forgets the unread rest of the current entry's data: the inflating
    // half ended the entry before needing it.
    void SkipRest() { remaining_ = 0; }

private:
    void FillPieces(Batch& batch) {
        if (batch.pieces.capacity() < kMaxPieces + 1)
            batch.pieces.reserve(kMaxPieces + 1);
        while (batch.pieces.size() < kMaxPieces) {
            if (!inData_) {
                if (next_ == reader_.entryCount_) {
                    batch.pieces.push_back({Piece::Kind::Finished, false, 0, 0});
                    return;
                }
                const auto at = static_cast<std::uint32_t>(batch.entryCount);
                Entry& entry = batch.NewEntry();
                entry.info.index = next_;
                try {
                    reader_.ReadEntry(walker_, entry);
                } catch (...) {
                    --batch.entryCount;
                    throw;
                }
                ++next_;
                const bool ok = StartData(entry);
                batch.pieces.push_back({Piece::Kind::Entry, ok, at, 0});
                inData_ = ok && !entry.info.isFolder;
                continue;
            }
            if (remaining_ == 0) {
                batch.pieces.push_back({Piece::Kind::EndOfData, false, 0, 0});
                inData_ = false;
                continue;
            }
            const std::size_t space = batch.bytes.size() - batch.used;
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, space));
            if (n < std::min<std::uint64_t>(remaining_, kMinPiece))
                return;  // full
            unsigned char* data = batch.bytes.data() + batch.used;
            reader_.ReadExact(position_, data, n);
            if (decryptor_)
                decryptor_->Decrypt(data, n);
            position_ += n;
            remaining_ -= n;
            batch.pieces.push_back({Piece::Kind::Data, false,
                                    static_cast<std::uint32_t>(batch.used),
                                    static_cast<std::uint32_t>(n)});
            batch.used += n;
        }
    }

    // Prepares reading the entry's data; false when the password's check
    // byte differs.
    bool StartData(const Entry& entry) {
        position_ = entry.dataOffset;
        remaining_ = entry.info.isFolder ? 0 : entry.compressedSize;
        decryptor_.reset();
        if (!entry.info.encrypted)
            return true;
        unsigned char header[kZipCryptHeaderSize];
        reader_.ReadExact(position_, header, kZipCryptHeaderSize);
        position_ += kZipCryptHeaderSize;
        remaining_ -= kZipCryptHeaderSize;
        decryptor_.emplace(password_);
        decryptor_->Decrypt(header, kZipCryptHeaderSize);
        // With a data descriptor the writer did not know the CRC yet when it
        // wrote the header, so it used the time instead.
        const auto check = static_cast<unsigned char>(
            (entry.localFlags & kFlagDescriptor) ? entry.localTime >> 8 : entry.crc >> 24);
        return header[kZipCryptHeaderSize - 1] == check;
    }

    ZipReader& reader_;
    DirectoryWalker walker_;
    std::string_view password_;
    std::uint64_t next_ = 0;  // index of the next entry to read
    bool inData_ = false;     // between an entry's Entry and EndOfData pieces
    std::uint64_t position_ = 0;
    std::uint64_t remaining_ = 0;
    std::optional<ZipDecryptor> decryptor_;
};

// The inflating half's view of the pieces: produced on demand on the calling
// thread, or taken from a ring that a worker thread fills ahead.
class ZipReader::Feed {
    using Piece = Batch::Piece;

public:
    Feed(ZipReader& reader, std::string_view password, bool threaded)
        : reader_(reader), producer_(reader, password), threaded_(threaded) {
        ring_.resize(threaded_ ? kRingSize : 1);
        if (threaded_)
            Start();
    }

    ~Feed() { Stop(); }
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;

    // The next piece; a Data piece's bytes stay valid until the next call.
    const Piece& Next() {
        while (!batch_ || at_ == batch_->pieces.size())
            TakeBatch();
        return batch_->pieces[at_++];
    }

    const Entry& EntryOf(const Piece& piece) const { return batch_->entries[piece.at]; }
    const unsigned char* DataOf(const Piece& piece) const {
        return batch_->bytes.data() + piece.at;
    }
    [[noreturn]] void Rethrow() const { std::rethrow_exception(batch_->failure); }

    // After an entry's Entry piece: its data follow.
    void BeginData() { dataEnded_ = false; }

    // The next piece of the current entry's data; 0 at its end. Throws what
    // the reading half met.
    std::size_t NextData(const unsigned char*& data) {
        if (dataEnded_)
            return 0;
        const Piece& piece = Next();
        switch (piece.kind) {
            case Piece::Kind::Data:
                data = DataOf(piece);
                reader_.Tick();
                return piece.size;
            case Piece::Kind::EndOfData:
                dataEnded_ = true;
                return 0;
            case Piece::Kind::Failure:
                Rethrow();
            default:
                throw std::logic_error("ZIP reader: pieces out of order");
        }
    }

    // Drops what is left of the current entry's data. A failure there does
    // not count, as the data were not needed: reading goes on after it.
    void DropRest() {
        while (!dataEnded_) {
            const Piece& piece = Next();
            if (piece.kind == Piece::Kind::EndOfData) {
                dataEnded_ = true;
            } else if (piece.kind == Piece::Kind::Failure) {
                // The worker stopped at the failure; resume past the data.
                Stop();
                producer_.SkipRest();
                if (threaded_)
                    Start();
            }
        }
    }

private:
    void TakeBatch() {
        if (!threaded_) {
            batch_ = &ring_[0];
            producer_.Fill(*batch_);
            at_ = 0;
            return;
        }
        std::unique_lock lock(mutex_);
        if (batch_)
            ++released_;
        batch_ = nullptr;
        changed_.notify_all();
        changed_.wait(lock, [this] { return published_ > taken_; });
        batch_ = &ring_[taken_ % ring_.size()];
        ++taken_;
        at_ = 0;
    }

    void Start() {
        stop_ = false;
        worker_ = std::thread([this] { Run(); });
    }

    void Stop() {
        if (!worker_.joinable())
            return;
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        worker_.join();
    }

    void Run() {
        for (;;) {
            Batch* batch;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock,
                              [this] { return stop_ || published_ - released_ < ring_.size(); });
                if (stop_)
                    return;
                batch = &ring_[published_ % ring_.size()];
            }
            producer_.Fill(*batch);
            const bool last = batch->Last();
            {
                std::lock_guard lock(mutex_);
                ++published_;
            }
            changed_.notify_all();
            if (last)
                return;
        }
    }

    ZipReader& reader_;
    Producer producer_;
    const bool threaded_;
    std::vector<Batch> ring_;
    Batch* batch_ = nullptr;  // the batch being consumed
    std::size_t at_ = 0;      // its next piece
    bool dataEnded_ = true;

    // Ring state: batches published by the worker, taken and released by
    // the inflating thread, counted from the start.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t published_ = 0;
    std::uint64_t taken_ = 0;
    std::uint64_t released_ = 0;
    bool stop_ = false;
    std::thread worker_;
};

ZipReader::ZipReader(ZipSource& source)
    : source_(source), pipelined_(std::thread::hardware_concurrency() > 1) {
    const std::uint64_t size = source_.Size();
    if (size < kEndSize)
        Fail(ZipErrorKind::Truncated, "too short for an end of central directory record");

    // The end record is within the last 64 KB plus its own size (the
    // comment is at most 64 KB); search backwards for a signature whose
    // comment fits in what follows.
    const auto tailSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, kEndSize + kMaxComment));
    const std::uint64_t tailOffset = size - tailSize;
    std::vector<unsigned char> tail(tailSize);
    ReadExact(tailOffset, tail.data(), tailSize);
    std::size_t end = tailSize - kEndSize + 1;
    const unsigned char* record = nullptr;
    while (end-- > 0) {
        const unsigned char* p = tail.data() + end;
        if (Le32(p) == kEndSignature && end + kEndSize + Le16(p + kEndCommentSize) <= tailSize) {
            record = p;
            break;
        }
    }
    if (!record)
        Fail(ZipErrorKind::Truncated, "no end of central directory record");

    std::uint64_t endOffset = tailOffset + end;
    std::uint32_t disk = Le16(record + kEndDisk);
    std::uint32_t directoryDisk = Le16(record + kEndDirectoryDisk);
    std::uint64_t entriesOnDisk = Le16(record + kEndEntriesOnDisk);
    entryCount_ = Le16(record + kEndEntries);
    directorySize_ = Le32(record + kEndDirectorySize);
    directoryOffset_ = Le32(record + kEndDirectoryOffset);

    // The directory ends where the next end record begins.
    std::uint64_t limit = endOffset;
    if (endOffset >= kLocatorSize) {
        unsigned char locator[kLocatorSize];
        ReadExact(endOffset - kLocatorSize, locator, kLocatorSize);
        if (Le32(locator) == kZip64LocatorSignature) {
            const std::uint64_t zip64Offset = Le64(locator + kLocatorEndOffset);
            if (Le32(locator + kLocatorDisks) > 1)
                Fail(ZipErrorKind::UnknownMethod, "part of a multi-part archive");
            if (zip64Offset > endOffset - kLocatorSize ||
                endOffset - kLocatorSize - zip64Offset < kZip64EndSize)
                Fail(ZipErrorKind::Malformed, "ZIP64 end record outside the file");
            unsigned char zip64[kZip64EndSize];
            ReadExact(zip64Offset, zip64, kZip64EndSize);
            if (Le32(zip64) != kZip64EndSignature)
                Fail(ZipErrorKind::Malformed, "bad ZIP64 end record");
            disk = Le32(zip64 + kZip64EndDisk);
            directoryDisk = Le32(zip64 + kZip64EndDirectoryDisk);
            entriesOnDisk = Le64(zip64 + kZip64EndEntriesOnDisk);
            entryCount_ = Le64(zip64 + kZip64EndEntries);
            directorySize_ = Le64(zip64 + kZip64EndDirectorySize);
            directoryOffset_ = Le64(zip64 + kZip64EndDirectoryOffset);
            limit = zip64Offset;
        }
    }

    if (disk != 0 || directoryDisk != 0 || entriesOnDisk != entryCount_)
        Fail(ZipErrorKind::UnknownMethod, "part of a multi-part archive");
    if (directoryOffset_ > limit || directorySize_ > limit - directoryOffset_)
        Fail(ZipErrorKind::Malformed, "central directory outside the file");
    if (entryCount_ > directorySize_ / kCentralSize)
        Fail(ZipErrorKind::Malformed, "central directory too small for its entries");
}

ZipReader::~ZipReader() = default;

void ZipReader::ReadExact(std::uint64_t offset, unsigned char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const std::size_t n = source_.Read(offset + done, buffer + done, size - done);
        if (n == 0)
            Fail(ZipErrorKind::Truncated, "the file ends early");
        done += n;
    }
}

void ZipReader::Tick() {
    if (sink_)
        sink_->Tick();
}

void ZipReader::ReadEntry(DirectoryWalker& walker, Entry& entry) {
    const std::uint64_t index = entry.info.index;
    const unsigned char* p = walker.Take(kCentralSize, index);
    if (Le32(p) != kCentralSignature)
        FailEntry(ZipErrorKind::Malformed, index, "bad central directory signature");
    entry.host = static_cast<std::uint8_t>(Le16(p + kCentralMadeBy) >> 8);
    entry.flags = Le16(p + kCentralFlags);
    entry.method = Le16(p + kCentralMethod);
    entry.info.dosTime = Le16(p + kCentralTime);
    entry.info.dosDate = Le16(p + kCentralDate);
    entry.crc = Le32(p + kCentralCrc);
    Zip64Values values{Le32(p + kCentralUncompressed), Le32(p + kCentralCompressed),
                       Le32(p + kCentralLocalOffset)};
    const std::size_t nameSize = Le16(p + kCentralNameSize);
    const std::size_t extraSize = Le16(p + kCentralExtraSize);
    const std::size_t commentSize = Le16(p + kCentralCommentSize);
    const std::uint32_t external = Le32(p + kCentralExternalAttributes);

    entry.storedName.assign(reinterpret_cast<const char*>(walker.Take(nameSize, index)), nameSize);
    entry.extra.assign(reinterpret_cast<const char*>(walker.Take(extraSize, index)), extraSize);
    walker.Take(commentSize, index);

    const bool wantUncompressed = values.uncompressed == kZip64Marker;
    const bool wantCompressed = values.compressed == kZip64Marker;
    const bool wantOffset = values.offset == kZip64Marker;
    if ((wantUncompressed || wantCompressed || wantOffset) &&
        !ApplyZip64(entry.extra, values, wantUncompressed, wantCompressed, wantOffset))
        FailEntry(ZipErrorKind::Malformed, index, "ZIP64 sizes missing");
    entry.compressedSize = values.compressed;
    entry.localOffset = values.offset;

    if (entry.flags & (kFlagStrongEncryption | kFlagMaskedDirectory))
        FailEntry(ZipErrorKind::UnknownMethod, index, "unsupported encryption");
    if (entry.method != kMethodStored && entry.method != kMethodDeflated)
        FailEntry(ZipErrorKind::UnknownMethod, index,
                  "unsupported compression method " + std::to_string(entry.method));

    std::optional<std::string> name =
        ZipNameToText(entry.storedName, entry.flags, entry.host, entry.extra);
    if (!name)
        FailEntry(ZipErrorKind::BadName, index, "name in no known encoding");
    if (!IsSafeZipName(*name))
        FailEntry(ZipErrorKind::BadName, index, "refused name \"" + *name + "\"");
    entry.info.isFolder = name->back() == '/' || name->back() == '\\';
    if (entry.info.isFolder)
        name->pop_back();
    std::replace(name->begin(), name->end(), '/', '\\');
    entry.info.name = std::move(*name);
    // A folder has no data, whatever its sizes and flags say.
    entry.info.encrypted = !entry.info.isFolder && (entry.flags & kFlagEncrypted) != 0;
    entry.info.size = entry.info.isFolder ? 0 : values.uncompressed;
    entry.info.attributes = Attributes(entry.host, external, entry.info.isFolder);
    if (entry.info.encrypted && entry.compressedSize < kZipCryptHeaderSize)
        FailEntry(ZipErrorKind::Malformed, index, "encrypted data shorter than their header");

    ReadLocalHeader(entry);
}

void ZipReader::ReadLocalHeader(Entry& entry) {
    const std::uint64_t index = entry.info.index;
    // Local headers and data lie before the central directory.
    const std::uint64_t limit = directoryOffset_;
    if (entry.localOffset > limit || limit - entry.localOffset < kLocalSize)
        FailEntry(ZipErrorKind::Malformed, index, "local header outside the file");
    unsigned char p[kLocalSize];
    ReadExact(entry.localOffset, p, kLocalSize);
    if (Le32(p) != kLocalSignature)
        FailEntry(ZipErrorKind::Malformed, index, "bad local header signature");
    entry.localFlags = Le16(p + kLocalFlags);
    entry.localTime = Le16(p + kLocalTime);
    const std::size_t nameSize = Le16(p + kLocalNameSize);
    const std::size_t extraSize = Le16(p + kLocalExtraSize);
    const std::uint64_t headerEnd = entry.localOffset + kLocalSize + nameSize + extraSize;
    if (headerEnd > limit)
        FailEntry(ZipErrorKind::Malformed, index, "local header outside the file");
    header_.resize(nameSize + extraSize);
    ReadExact(entry.localOffset + kLocalSize, header_.data(), header_.size());
    const std::string_view localName(reinterpret_cast<const char*>(header_.data()), nameSize);
    const std::string_view localExtra(reinterpret_cast<const char*>(header_.data()) + nameSize,
                                      extraSize);

    if (Le16(p + kLocalMethod) != entry.method ||
        (entry.localFlags & kFlagEncrypted) != (entry.flags & kFlagEncrypted))
        FailEntry(ZipErrorKind::Malformed, index, "local header disagrees with the directory");
    if (localName != entry.storedName)
        FailEntry(ZipErrorKind::Malformed, index, "local name differs from the directory's");
    // Without a data descriptor the local header carries CRC and sizes too.
    if (!(entry.localFlags & kFlagDescriptor)) {
        Zip64Values local{Le32(p + kLocalUncompressed), Le32(p + kLocalCompressed), 0};
        const bool wantUncompressed = local.uncompressed == kZip64Marker;
        const bool wantCompressed = local.compressed == kZip64Marker;
        if ((wantUncompressed || wantCompressed) &&
            !ApplyZip64(localExtra, local, wantUncompressed, wantCompressed, false))
            FailEntry(ZipErrorKind::Malformed, index, "local ZIP64 sizes missing");
        const std::uint64_t statedUncompressed =
            entry.info.isFolder ? local.uncompressed : entry.info.size;
        if (Le32(p + kLocalCrc) != entry.crc || local.compressed != entry.compressedSize ||
            local.uncompressed != statedUncompressed)
            FailEntry(ZipErrorKind::Malformed, index, "local sizes disagree with the directory");
    }

    entry.dataOffset = headerEnd;
    if (!entry.info.isFolder && entry.compressedSize > limit - headerEnd)
        FailEntry(ZipErrorKind::Malformed, index, "data run past the central directory");
}

std::uint64_t ZipReader::Scan(const std::function<void(const ZipEntryInfo&)>& visit) {
    DirectoryWalker walker(*this, true);
    Entry entry;
    std::uint64_t total = 0;
    for (std::uint64_t i = 0; i < entryCount_; ++i) {
        entry.info.index = i;
        ReadEntry(walker, entry);
        if (entry.info.size > std::numeric_limits<std::uint64_t>::max() - total)
            FailEntry(ZipErrorKind::Malformed, i, "sizes overflow");
        total += entry.info.size;
        if (visit)
            visit(entry.info);
    }
    return total;
}

void ZipReader::Extract(std::string_view password, ZipSink& sink) {
    using Piece = Batch::Piece;
    struct SinkScope {
        ZipReader& reader;
        ~SinkScope() { reader.sink_ = nullptr; }
    } scope{*this};
    sink_ = &sink;

    total_ = Scan([&sink](const ZipEntryInfo& entry) { sink.Listed(entry); });
    done_ = 0;
    lastPercent_ = -1;
    output_.resize(kOutputSize);
    if (!inflater_)
        inflater_ = std::make_unique<Inflater>();

    Feed feed(*this, password, pipelined_);
    Entry entry;
    for (;;) {
        const Piece& piece = feed.Next();
        if (piece.kind == Piece::Kind::Finished)
            break;
        if (piece.kind == Piece::Kind::Failure)
            feed.Rethrow();
        if (piece.kind != Piece::Kind::Entry)
            throw std::logic_error("ZIP reader: pieces out of order");
        entry = feed.EntryOf(piece);
        const bool passwordOk = piece.passwordOk;
        feed.BeginData();
        sink.Tick();
        const std::uint64_t doneBefore = done_;
        ExtractEntry(entry, passwordOk, feed, sink);
        // Faulty and skipped entries count as done too.
        done_ = doneBefore + entry.info.size;
        ReportProgress(sink);
    }
    ReportProgress(sink);
}

void ZipReader::ExtractEntry(const Entry& entry, bool passwordOk, Feed& feed, ZipSink& sink) {
    const ZipEntryInfo& info = entry.info;
    if (!passwordOk) {
        sink.SkipEntry(info, ZipFault::BadPassword);
        return;
    }

    crc_ = 0;
    written_ = 0;
    sink.BeginEntry(info);
    ZipFault fault = ZipFault::None;
    try {
        if (!info.isFolder) {
            fault = entry.method == kMethodStored ? CopyStored(entry, feed, sink)
                                                  : Inflate(entry, feed, sink);
            feed.DropRest();
            if (fault == ZipFault::None && written_ != info.size)
                fault = ZipFault::SizeMismatch;
            if (fault == ZipFault::None && crc_ != entry.crc)
                fault = ZipFault::CrcMismatch;
        }
    } catch (...) {
        try {
            sink.EndEntry(info, ZipFault::Aborted);
        } catch (...) {
            // The first exception is the one that tells what happened.
        }
        throw;
    }
    sink.EndEntry(info, fault);
}

void ZipReader::Deliver(const unsigned char* data, std::size_t size, ZipSink& sink) {
    sink.WriteData(data, size);
    crc_ = Crc32(crc_, data, size);
    written_ += size;
    done_ += size;
    ReportProgress(sink);
}

ZipFault ZipReader::CopyStored(const Entry& entry, Feed& feed, ZipSink& sink) {
    const unsigned char* data = nullptr;
    while (std::size_t n = feed.NextData(data)) {
        // Never write past the stated size, whatever the archive holds.
        if (n > entry.info.size - written_) {
            Deliver(data, static_cast<std::size_t>(entry.info.size - written_), sink);
            return ZipFault::SizeMismatch;
        }
        Deliver(data, n, sink);
    }
    return ZipFault::None;
}

ZipFault ZipReader::Inflate(const Entry& entry, Feed& feed, ZipSink& sink) {
    z_stream& stream = inflater_->stream;
    if (inflateReset(&stream) != Z_OK)
        return ZipFault::BadData;
    stream.next_in = nullptr;
    stream.avail_in = 0;
    for (;;) {
        if (stream.avail_in == 0) {
            const unsigned char* data = nullptr;
            stream.avail_in = static_cast<uInt>(feed.NextData(data));
            // zlib only reads its input; the piece stays valid until it
            // is used up.
            stream.next_in = const_cast<unsigned char*>(data);
        }
        stream.next_out = output_.data();
        stream.avail_out = static_cast<uInt>(output_.size());
        const int result = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = output_.size() - stream.avail_out;
        if (produced > entry.info.size - written_) {
            Deliver(output_.data(), static_cast<std::size_t>(entry.info.size - written_), sink);
            return ZipFault::SizeMismatch;
        }
        if (produced > 0)
            Deliver(output_.data(), produced, sink);
        if (result == Z_STREAM_END)
            return ZipFault::None;
        if (result == Z_MEM_ERROR)
            throw std::bad_alloc();
        // Z_BUF_ERROR: no progress possible, the compressed data ended early.
        if (result != Z_OK)
            return ZipFault::BadData;
    }
}

void ZipReader::ReportProgress(ZipSink& sink) {
    int percent = 100;
    if (done_ < total_) {
        constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
        percent =
            static_cast<int>(total_ <= kMax / 100 ? done_ * 100 / total_ : done_ / (total_ / 100));
    }
    if (percent != lastPercent_) {
        lastPercent_ = percent;
        sink.Progress(percent);
    }
}

}  // namespace zirk
