#include "installer/undo_journal.h"

#include "common/files.h"
#include "common/win32.h"

namespace zirk {

void UndoJournal::FileWritten(std::string path, std::optional<KeptCopy> old) {
    if (old) {
        entries_.push_back({Kind::FileReplaced, std::move(path), std::move(*old)});
    } else {
        entries_.push_back({Kind::FileWritten, std::move(path), {}});
    }
}

void UndoJournal::FolderMade(std::string path) {
    entries_.push_back({Kind::FolderMade, std::move(path), {}});
}

std::vector<StrandedCopy> UndoJournal::Undo() {
    std::vector<StrandedCopy> stranded;
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        if (entry->kind == Kind::FolderMade) {
            RemoveDir(entry->path);
            continue;
        }
        // The run's file may be read-only as the archive stored it.
        ClearReadOnly(entry->path);
        if (entry->kind == Kind::FileWritten) {
            RemoveFile(entry->path);
            continue;
        }
        // Over the run's file, not after removing it: when the old one
        // cannot go back, the destination still holds a working file.
        const std::wstring to = Wide(entry->path);
        if (MoveFileExW(Wide(entry->old.path).c_str(), to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
            SetFileAttributesW(to.c_str(), entry->old.attributes);
        } else {
            stranded.push_back({entry->path, entry->old.path});
        }
    }
    entries_.clear();
    return stranded;
}

}  // namespace zirk
