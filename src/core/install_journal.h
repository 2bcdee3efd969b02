// The installation journal on disk: every change a run makes is recorded and
// flushed before it is made, so after a crash at any instant the journal
// names every change that may have happened, and the next start can undo
// them. The same records give the uninstall log's lines.
//
// File: the mark "ZIRKJRNL", a 32-bit little-endian format version, then
// records appended one at a time, each framed as
//   u32 body size | u32 CRC-32 of the size bytes and the body | body
// and each body as
//   u8 kind | u32 sequence (0 for the first record, then +1) | fields
// where a text is u32 byte count + UTF-8 bytes and numbers are little-endian.
// The first record is Begin, naming the destination. A crash while
// appending leaves a torn tail, which the reader drops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zirk {

inline constexpr char kJournalMark[] = "ZIRKJRNL";
inline constexpr std::uint32_t kJournalVersion = 1;
inline constexpr std::size_t kJournalHeaderSize = 12;  // mark + version
inline constexpr std::size_t kJournalFrameSize = 8;    // size + CRC
// A text holds one path: at most 32767 UTF-16 units, 3 bytes each in UTF-8.
inline constexpr std::size_t kJournalMaxText = 3 * 32767;

enum class JournalKind : std::uint8_t {
    Begin = 1,    // path: the destination the run installs into
    FolderMade,   // path: a folder about to be made (intent)
    StagingMade,  // path: the staging folder about to be made (intent)
    // path: a file about to be kept under the name kept, with its
    // attributes, by method (intent). A fallback to another method is a new
    // record for the same kept copy; the newest counts.
    FileKept,
    // path: a file (or shortcut, or the uninstall log) about to be put in
    // place (intent); kept: the kept copy of the file it replaces, if any.
    FilePlaced,
    LogLine,  // path: a line of the uninstall log that is no change to the disk
    Done,     // intent: the change of that record has been made
    Commit,   // the uninstall log is written: the run stays, its kept copies go
    End,      // nothing of the run is left to do
};

enum class KeepMethod : std::uint8_t {
    HardLink = 1,  // a second name of the same file
    Rename,        // the file itself moved into the staging folder
    Copy,          // a copy written byte by byte: partial until done
};

// FilePlaced flags.
inline constexpr std::uint8_t kPlacedLogged = 1;  // a line of the uninstall log
// An old file was there and was not kept (a system file): a rollback
// cannot bring it back, so the run's file stays.
inline constexpr std::uint8_t kPlacedOverUnkept = 2;
inline constexpr std::uint8_t kPlacedKnownFlags = kPlacedLogged | kPlacedOverUnkept;

struct JournalRecord {
    JournalKind kind = JournalKind::End;
    std::uint32_t sequence = 0;  // set by the encoder
    std::string path;
    std::string kept;                          // FileKept, FilePlaced
    std::uint32_t attributes = 0;              // FileKept: of the file before the run
    KeepMethod method = KeepMethod::HardLink;  // FileKept
    std::uint8_t flags = 0;                    // FilePlaced
    std::uint32_t intent = 0;                  // Done: the sequence of the intent

    static JournalRecord Begin(std::string destination);
    static JournalRecord FolderMade(std::string path);
    static JournalRecord StagingMade(std::string path);
    static JournalRecord FileKept(std::string destination, std::string kept,
                                  std::uint32_t attributes, KeepMethod method);
    static JournalRecord FilePlaced(std::string path, std::string kept, std::uint8_t flags);
    static JournalRecord LogLine(std::string text);
    static JournalRecord Done(std::uint32_t intent);
    static JournalRecord Commit();
    static JournalRecord End();

    bool operator==(const JournalRecord&) const = default;
};

// Numbers the records of one journal and turns them into the bytes to
// append. The bytes of a record must be on the disk before its change.
class JournalEncoder {
public:
    struct Appended {
        std::uint32_t sequence;  // for the Done that follows the change
        std::string bytes;
    };

    // The file's first bytes: its mark, its version and the Begin record.
    std::string Start(std::string_view destination);
    // The next record. Throws std::invalid_argument for a record the reader
    // would refuse (a path too long, empty or holding a NUL, a Done naming
    // no intent before it), so nothing untrustworthy reaches the disk.
    Appended Append(JournalRecord record);

    // Continues a journal read back from disk (recovery appends its End
    // after the trusted records, the file cut to trustedSize first).
    static JournalEncoder After(const std::vector<JournalRecord>& records);

private:
    std::uint32_t next_ = 0;
    std::vector<JournalKind> kinds_;  // of every record so far, for Done's check
};

enum class JournalTail {
    Clean,    // every byte belongs to a trusted record
    Torn,     // the last record is cut short: a crash while appending
    Damaged,  // a record fails its check: it and everything after are ignored
    Foreign,  // not a journal of this format, or of a later version
};

struct JournalContents {
    std::vector<JournalRecord> records;  // the first, when any, is Begin
    JournalTail tail = JournalTail::Clean;
    std::size_t trustedSize = 0;  // bytes of the header and the records kept
};

// The records of a journal file that can be trusted: those before the first
// one that is cut short or fails its checks (frame, CRC, sequence, kind,
// fields, a Done naming an earlier intent). Never throws.
JournalContents ReadJournal(std::string_view bytes);

// What became of the run that the journal records.
enum class RunEnding {
    NoRun,        // no Begin: nothing was changed
    Interrupted,  // ended in the middle: roll it back
    Committed,    // its log is written: only its staging folder is left
    Ended,        // nothing to do
};

// One undo step. Each may be run again after an interrupted recovery: it
// does nothing when its work is done.
struct RecoveryStep {
    enum class Action {
        // If kept exists: clear the read-only marks of path and kept, then
        // put kept in path's place (a rename over it, or, when the two are
        // one file by a hard link, the removal of kept). Then, if path
        // exists, give it attributes: last, and whether or not kept was
        // there, so a restore cut short between the two is finished by the
        // next; the steps of one path run oldest keep last.
        RestoreKept,
        // If path exists: clear its read-only mark and delete it.
        RemoveFile,
        // If path is an empty folder: remove it.
        RemoveEmptyFolder,
        // If the folder path exists: delete everything in it but the files
        // named in spared, then the folder when empty. The run made it, so
        // all else in it is the run's.
        RemoveStaging,
    };
    Action action;
    std::string path;
    std::string kept;
    std::uint32_t attributes = 0;
    std::vector<std::string> spared;

    static RecoveryStep Restore(std::string destination, std::string kept,
                                std::uint32_t attributes);
    static RecoveryStep Remove(std::string path);
    static RecoveryStep RemoveFolder(std::string path);
    static RecoveryStep Staging(std::string path, std::vector<std::string> spared);

    bool operator==(const RecoveryStep&) const = default;
};

struct RecoveryPlan {
    RunEnding ending = RunEnding::NoRun;
    std::string destination;
    std::vector<RecoveryStep> steps;  // in order: the newest change first
    // Files the run put over an old one it did not keep: they stay.
    std::vector<std::string> unrestorable;
};

// A kept copy that could not be put back: it stays where it is.
struct StrandedCopy {
    std::string destination;
    std::string copy;
    bool operator==(const StrandedCopy&) const = default;
};

// What a recovery could not do: kept copies that did not go back, and files
// of the run that stay (put over an old version nobody kept, or that could
// not be removed).
struct RecoveryOutcome {
    std::vector<StrandedCopy> stranded;
    std::vector<std::string> unrestorable;
    bool Complete() const { return stranded.empty() && unrestorable.empty(); }
};

// The steps that undo an interrupted run (or finish a committed one), from
// the records alone. Never names a path the records do not name.
RecoveryPlan PlanRecovery(const std::vector<JournalRecord>& records);

// The name of the journal of runs into destination: the same for every
// spelling the system takes as the same folder (case, a trailing
// backslash), different for different folders.
std::string JournalFileName(std::string_view destination);

// The run's uninstall log lines, in order: every LogLine and every logged
// file whose placement is done.
std::vector<std::string> JournalLogLines(const std::vector<JournalRecord>& records);

}  // namespace zirk
