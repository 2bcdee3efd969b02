// The journal of one installation run on disk, and the recovery that reads
// it. Each change to the disk is announced (an intent, flushed to the disk
// before the change) and confirmed (Done, which reaches the disk with the
// next flush): after a crash at any instant the journal names every change
// that may have happened, and the next start of the installer undoes them.
// Intents may be announced in groups and flushed once for the group, before
// any of its changes is made: a flush is the expensive part of a record.
//
// Journals live in %LOCALAPPDATA%\ZIRK\Journal, one per destination
// (JournalFileName): the installer looks there before its title window,
// whatever the destination it is about to offer. A running installer holds
// its journal open for itself alone, so another start passes it over and a
// second run into the same destination is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/handles.h"
#include "core/install_journal.h"

namespace zirk {

// The folder of the journals: %LOCALAPPDATA%\ZIRK\Journal, the shell's
// local application data folder when the variable is not set.
std::string JournalFolder();
// Removes JournalFolder() and the folder above it when they are empty.
void RemoveJournalFolderIfEmpty();

class RunJournal {
public:
    // Starts the journal of a run into destination. Throws InstallFileError
    // naming the journal when it cannot be made, or is held by another run.
    explicit RunJournal(std::string destination);
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;
    // A journal not ended stays on disk for the next start to recover.
    ~RunJournal() = default;

    // Appends a record and flushes the file: the change it announces may be
    // made once this returns. Returns the record's sequence for Done.
    // Throws InstallFileError.
    std::uint32_t Intend(JournalRecord record);
    // Appends an intent without flushing: its change may be made only after
    // the next Flush. Returns the record's sequence for Done.
    std::uint32_t Announce(JournalRecord record);
    // Puts every record appended so far on the disk. Throws InstallFileError.
    void Flush();
    // Confirms the change an intent announced. Needs no flush of its own:
    // until the next one, recovery finds the change undone, and undoing
    // it does nothing harmful when it was made.
    void Done(std::uint32_t intent);
    // Announces the levels of folder that are missing, not counting those in
    // announced (announced earlier and perhaps not made yet), which it
    // extends. Returns them outermost first, for MakeAnnouncedFolders after
    // the next Flush.
    std::vector<std::string> AnnounceFolders(const std::string& folder,
                                             std::vector<std::string>& announced);
    // Makes folder with its missing parents, each level announced first.
    // False when the folder is not there afterwards (the system's error
    // is GetLastError()).
    bool MakeFolders(const std::string& folder);
    // A line of the uninstall log that changes nothing on the disk.
    void LogLine(std::string line);
    // The uninstall log is written: from here the run stays.
    void Commit();

    // Undoes what the records name, newest first (an interrupted run), and
    // ends the journal. The folders in foldersToLeave stay, made or not.
    RecoveryOutcome RollBack(const std::vector<std::string>& foldersToLeave = {});
    // Writes the end of the run and removes the journal.
    void End();

    const std::vector<JournalRecord>& Records() const { return records_; }
    const std::string& Path() const { return path_; }
    const std::string& Destination() const { return destination_; }

    // How often the journal file has been flushed so far.
    int Flushes() const { return flushes_; }

private:
    std::uint32_t Append(JournalRecord record);

    std::string destination_;
    std::string path_;
    UniqueHandle file_;
    JournalEncoder encoder_;
    std::vector<JournalRecord> records_;
    std::string unwritten_;  // appended records not yet written
    int flushes_ = 0;
};

// Makes the levels of folder that AnnounceFolders returned, outermost
// first. False when folder is not a folder afterwards (the system's error
// is GetLastError()).
bool MakeAnnouncedFolders(const std::vector<std::string>& levels, const std::string& folder);

// Removes a staging folder the run made and everything in it but the
// spared files (kept copies that could not go back), read-only ones too.
void RemoveStagingFolder(const std::string& folder, const std::vector<std::string>& spared);

// Carries out recovery steps on the disk. Every step may run again after an
// interrupted recovery.
RecoveryOutcome ExecuteRecovery(const RecoveryPlan& plan);

// A run found interrupted, and undone.
struct RecoveredRun {
    std::string destination;
    RecoveryOutcome outcome;
};

// Recovers every journal in JournalFolder() that no running installer
// holds: an interrupted run is rolled back, a committed one loses its
// staging folder; each journal is removed once done. A journal of another
// format is left alone. Returns the interrupted runs undone.
std::vector<RecoveredRun> RecoverInterruptedRuns();

}  // namespace zirk
