// zirkunzip: unpacks a data volume on Linux with the installer's own reader,
// for benchmarks, fuzz seeds and checking a packed volume by hand.
//
//   zirkunzip [-p password] [-t | -w] [-1] [-q] archive.zip [folder]
//
// -t tests only (decrypts, inflates and checks, writes nothing).
// -w writes the tree from memory: every entry's name, size, time and
//    attributes with filler bytes, reading no entry data (what writing alone
//    costs, for benchmarks).
// -1 reads, decrypts and inflates on one thread (as on a one-core machine).
// Exit code: 0 every entry intact, 1 some entries faulty, 2 archive damaged,
// 64 usage.
#include "core/text.h"
#include "core/zip_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

namespace {

using zirk::ZipEntryInfo;
using zirk::ZipFault;

[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

timespec DosTimeToTimespec(std::uint16_t date, std::uint16_t time) {
    // Most entries of an archive share a few times; mktime is not cheap.
    static std::uint32_t lastKey = 0;
    static timespec last{};
    const std::uint32_t key = static_cast<std::uint32_t>(date) << 16 | time;
    if (key == lastKey && key != 0)
        return last;
    std::tm tm{};
    tm.tm_year = (date >> 9) + 80;
    tm.tm_mon = ((date >> 5) & 0x0F) - 1;
    tm.tm_mday = date & 0x1F;
    tm.tm_hour = time >> 11;
    tm.tm_min = (time >> 5) & 0x3F;
    tm.tm_sec = (time & 0x1F) * 2;
    tm.tm_isdst = -1;  // DOS times are local times
    lastKey = key;
    last = timespec{std::mktime(&tm), 0};
    return last;
}

class FolderSink : public zirk::ZipSink {
public:
    FolderSink(std::string root, bool testOnly, bool quiet)
        : root_(std::move(root)), testOnly_(testOnly), quiet_(quiet) {}
    ~FolderSink() override { Close(); }

    int faults = 0;

    void BeginEntry(const ZipEntryInfo& entry) override {
        if (testOnly_)
            return;
        // Names are checked by the reader: relative, no '..', no device.
        std::string name = entry.name;
        for (char& c : name) {
            if (c == '\\')
                c = '/';
        }
        path_ = root_ + "/" + name;
        if (entry.isFolder) {
            MakeFolders(path_);
            return;
        }
        MakeFolders(path_.substr(0, path_.rfind('/')));
        // A new file in place of the old one; never through a link.
        constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
        fd_ = open(path_.c_str(), kFlags, 0644);
        if (fd_ < 0 && errno == EEXIST) {
            if (unlink(path_.c_str()) != 0 && errno != ENOENT)
                ThrowErrno("cannot replace " + path_);
            fd_ = open(path_.c_str(), kFlags, 0644);
        }
        if (fd_ < 0)
            ThrowErrno("cannot create " + path_);
    }

    void WriteData(const unsigned char* data, std::size_t size) override {
        while (fd_ >= 0 && size > 0) {
            const ssize_t n = write(fd_, data, size);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                ThrowErrno("cannot write " + path_);
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
    }

    void EndEntry(const ZipEntryInfo& entry, ZipFault fault) override {
        const bool wasFile = fd_ >= 0;
        if (fault != ZipFault::None) {
            Close();
            if (wasFile)
                unlink(path_.c_str());
            Report(entry, fault);
            return;
        }
        if (!quiet_)
            std::printf("  %s\n", entry.name.c_str());
        if (testOnly_)
            return;
        const timespec modified = DosTimeToTimespec(entry.dosDate, entry.dosTime);
        const timespec times[2] = {modified, modified};
        const bool readOnly = entry.attributes & zirk::kZipAttrReadOnly;
        if (wasFile) {
            // Through the open file: no second lookup of the path.
            futimens(fd_, times);
            if (readOnly)
                fchmod(fd_, 0444);
            Close();
        } else {
            utimensat(AT_FDCWD, path_.c_str(), times, AT_SYMLINK_NOFOLLOW);
        }
    }

    void SkipEntry(const ZipEntryInfo& entry, ZipFault fault) override { Report(entry, fault); }

private:
    // Creates the folder and those above it, once per run.
    void MakeFolders(const std::string& path) {
        if (made_.count(path))
            return;
        if (mkdir(path.c_str(), 0755) != 0) {
            const std::size_t slash = path.rfind('/');
            if (errno == ENOENT && slash != std::string::npos && slash > 0) {
                MakeFolders(path.substr(0, slash));
                if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
                    ThrowErrno("cannot create " + path);
            } else if (errno != EEXIST) {
                ThrowErrno("cannot create " + path);
            }
        }
        made_.insert(path);
    }

    void Close() {
        if (fd_ >= 0) {
            const int result = close(fd_);
            fd_ = -1;
            if (result != 0)
                ThrowErrno("cannot write " + path_);
        }
    }

    void Report(const ZipEntryInfo& entry, ZipFault fault) {
        ++faults;
        std::fprintf(stderr, "zirkunzip: %s: %s\n", entry.name.c_str(), zirk::ZipFaultName(fault));
    }

    std::string root_;
    bool testOnly_;
    bool quiet_;
    std::string path_;
    int fd_ = -1;
    std::unordered_set<std::string> made_;
};

// Writes every entry the archive lists with filler bytes, as the sink would
// write its data, without reading the data.
void WriteFromMemory(zirk::ZipReader& reader, FolderSink& sink) {
    std::vector<unsigned char> filler(256 * 1024, 'x');
    reader.Scan([&](const ZipEntryInfo& entry) {
        sink.BeginEntry(entry);
        for (std::uint64_t left = entry.size; left > 0;) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, filler.size()));
            sink.WriteData(filler.data(), n);
            left -= n;
        }
        sink.EndEntry(entry, ZipFault::None);
    });
}

int Usage() {
    std::fprintf(stderr,
                 "usage: zirkunzip [-p password] [-t | -w] [-1] [-q] archive.zip [folder]\n");
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    std::string password;
    bool testOnly = false;
    bool writeOnly = false;
    bool singleThread = false;
    bool quiet = false;
    int opt;
    while ((opt = getopt(argc, argv, "p:tw1q")) != -1) {
        switch (opt) {
            case 'p':
                password = optarg;
                break;
            case 't':
                testOnly = true;
                break;
            case 'w':
                writeOnly = true;
                break;
            case '1':
                singleThread = true;
                break;
            case 'q':
                quiet = true;
                break;
            default:
                return Usage();
        }
    }
    if (argc - optind < 1 || argc - optind > 2 || (testOnly && writeOnly))
        return Usage();
    const std::string archive = argv[optind];
    const std::string folder = argc - optind == 2 ? argv[optind + 1] : ".";

    try {
        zirk::ZipFileSource source(archive);
        zirk::ZipReader reader(source);
        FolderSink sink(folder, testOnly, quiet);
        if (writeOnly) {
            WriteFromMemory(reader, sink);
            return 0;
        }
        if (singleThread)
            reader.SetPipelined(false);
        reader.Extract(password, sink);
        return sink.faults ? 1 : 0;
    } catch (const zirk::ZipError& e) {
        std::fprintf(stderr, "zirkunzip: %s: %s\n", archive.c_str(), e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zirkunzip: %s\n", e.what());
        return 2;
    }
}
