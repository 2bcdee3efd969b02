// What an installation did to the disk, in the order it did it, so that a
// rollback undoes it newest first: a file goes before the folder it was put
// in, a folder before its parent, and a file replaced twice comes back as
// it was before the first time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zirk {

// The copy of a file the run is about to replace, kept in the staging
// folder until the run is through.
struct KeptCopy {
    std::string path;
    std::uint32_t attributes = 0;  // of the file it was copied from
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

    // A file (or shortcut) the run wrote; old is the copy of the file it
    // replaced, when one was kept.
    void FileWritten(std::string path, std::optional<KeptCopy> old = std::nullopt);
    void FolderMade(std::string path);

    const std::vector<Entry>& Entries() const { return entries_; }
    // How many kept copies the journal holds: the next one's number.
    std::size_t KeptCopies() const;

    // Undoes every entry, newest first, and forgets them. What cannot be
    // undone (a folder someone else put a file in) stays.
    void Undo();

private:
    std::vector<Entry> entries_;
};

}  // namespace zirk
