// What an installation did to the disk, in the order it did it, so that a
// rollback undoes it newest first: a file goes before the folder it was put
// in, a folder before its parent, and a file replaced twice comes back as
// it was before the first time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zirk {

// The old version of a file the run replaced, kept in the staging folder
// until the run is through.
struct KeptCopy {
    std::string path;
    std::uint32_t attributes = 0;  // of the file it was kept from
    bool moved = false;            // renamed away, not linked or copied
};

// A kept copy that could not be put back: it stays where it is.
struct StrandedCopy {
    std::string destination;
    std::string copy;
};

class UndoJournal {
public:
    enum class Kind {
        FileWritten,   // undone by removing the file
        FileReplaced,  // undone by putting the kept copy back
        FolderMade,    // undone by removing the folder when it is empty
    };
    struct Entry {
        Kind kind;
        std::string path;
        KeptCopy old;  // FileReplaced only
    };

    // A file (or shortcut) the run wrote; old is the kept version of the
    // file it replaced, if there was one.
    void FileWritten(std::string path, std::optional<KeptCopy> old = std::nullopt);
    void FolderMade(std::string path);

    const std::vector<Entry>& Entries() const { return entries_; }

    // Undoes every entry, newest first, and forgets them. What cannot be
    // undone (a folder someone else put a file in) stays. A kept copy goes
    // over the run's file in one step; the copies that could not are
    // returned, and the run's file stays in their place.
    std::vector<StrandedCopy> Undo();

private:
    std::vector<Entry> entries_;
};

}  // namespace zirk
