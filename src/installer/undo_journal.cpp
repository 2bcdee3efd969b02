#include "installer/undo_journal.h"

#include <algorithm>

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

std::size_t UndoJournal::KeptCopies() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [](const Entry& entry) { return entry.kind == Kind::FileReplaced; }));
}

void UndoJournal::Undo() {
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        if (entry->kind == Kind::FolderMade) {
            RemoveDir(entry->path);
            continue;
        }
        // The run's file may be read-only as the archive stored it.
        ClearReadOnly(entry->path);
        RemoveFile(entry->path);
        if (entry->kind == Kind::FileReplaced) {
            const std::wstring to = Wide(entry->path);
            if (MoveFileExW(Wide(entry->old.path).c_str(), to.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
                SetFileAttributesW(to.c_str(), entry->old.attributes);
            }
        }
    }
    entries_.clear();
}

}  // namespace zirk
