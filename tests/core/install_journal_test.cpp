#include "core/install_journal.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zirk {
namespace {

using Records = std::vector<JournalRecord>;
using Step = RecoveryStep;

}  // namespace

void PrintTo(const RecoveryStep& step, std::ostream* out) {
    *out << "{" << static_cast<int>(step.action) << " " << step.path << " " << step.kept << " "
         << step.attributes << " spared " << step.spared.size() << "}";
}

void PrintTo(const JournalRecord& r, std::ostream* out) {
    *out << "{" << static_cast<int>(r.kind) << " #" << r.sequence << " " << r.path << " " << r.kept
         << "}";
}

namespace {

constexpr std::uint32_t kReadOnly = 1;
constexpr std::uint32_t kArchive = 0x20;

// A journal written record by record, as the installer would.
struct Writer {
    JournalEncoder encoder;
    std::string bytes;
    Records records;
    std::vector<std::size_t> ends;  // bytes after each record

    explicit Writer(const std::string& destination) {
        bytes = encoder.Start(destination);
        Note(JournalRecord::Begin(destination), 0);
    }
    std::uint32_t Add(JournalRecord r) {
        JournalEncoder::Appended appended = encoder.Append(r);
        bytes += appended.bytes;
        Note(std::move(r), appended.sequence);
        return appended.sequence;
    }
    void Note(JournalRecord r, std::uint32_t sequence) {
        r.sequence = sequence;
        records.push_back(std::move(r));
        ends.push_back(bytes.size());
    }
    // An intent and its Done.
    std::uint32_t Made(JournalRecord r) {
        const std::uint32_t intent = Add(std::move(r));
        Add(JournalRecord::Done(intent));
        return intent;
    }
};

// A run's journal holding every kind, with names in many alphabets and a
// lone surrogate as a file name may hold it.
Writer SampleRun() {
    Writer w("C:\\Program Files\\Zoë\\Программы");
    w.Made(JournalRecord::FolderMade("C:\\Program Files\\Zoë\\Программы\\SAMPLES"));
    w.Made(JournalRecord::StagingMade("C:\\Program Files\\Zoë\\Программы\\TEMP"));
    w.Add(JournalRecord::LogLine("Удаление|Удалить?|Удалено.|Кроме:|"));
    w.Made(JournalRecord::FileKept("C:\\Program Files\\Zoë\\Программы\\李.txt",
                                   "C:\\Program Files\\Zoë\\Программы\\TEMP\\.zirk-old-1",
                                   kReadOnly | kArchive, KeepMethod::HardLink));
    w.Made(JournalRecord::FilePlaced("C:\\Program Files\\Zoë\\Программы\\李.txt",
                                     "C:\\Program Files\\Zoë\\Программы\\TEMP\\.zirk-old-1",
                                     kPlacedLogged));
    w.Made(JournalRecord::FilePlaced("C:\\Program Files\\Zoë\\Программы\\\xED\xA0\x80😀.pas", "",
                                     kPlacedLogged));
    w.Made(JournalRecord::FilePlaced("C:\\Windows\\System32\\remzap.exe", "", kPlacedOverUnkept));
    w.Add(JournalRecord::Commit());
    w.Add(JournalRecord::End());
    return w;
}

TEST(InstallJournal, RoundTripKeepsEveryRecordAndLetter) {
    const Writer w = SampleRun();
    const JournalContents read = ReadJournal(w.bytes);
    EXPECT_EQ(read.tail, JournalTail::Clean);
    EXPECT_EQ(read.trustedSize, w.bytes.size());
    EXPECT_EQ(read.records, w.records);
    EXPECT_EQ(w.bytes.substr(0, 12), std::string("ZIRKJRNL\x01\0\0\0", 12));
}

// A crash while appending may cut the file anywhere: what is read is always
// the records wholly written before the cut.
TEST(InstallJournal, EveryCutYieldsTheRecordsBeforeIt) {
    const Writer w = SampleRun();
    for (std::size_t cut = 0; cut <= w.bytes.size(); ++cut) {
        const JournalContents read = ReadJournal(std::string_view(w.bytes).substr(0, cut));
        std::size_t whole = 0;
        while (whole < w.ends.size() && w.ends[whole] <= cut) {
            ++whole;
        }
        ASSERT_EQ(read.records, Records(w.records.begin(), w.records.begin() + whole))
            << "cut at " << cut;
        const std::size_t boundary = whole ? w.ends[whole - 1] : (cut < 12 ? 0 : 12);
        EXPECT_EQ(read.trustedSize, boundary) << "cut at " << cut;
        EXPECT_EQ(read.tail, cut == boundary && cut >= 12 ? JournalTail::Clean : JournalTail::Torn)
            << "cut at " << cut;
    }
}

// Any damaged byte stops the reading at the record that holds it.
TEST(InstallJournal, DamagedByteEndsTheTrustedRecordsBeforeItsRecord) {
    const Writer w = SampleRun();
    for (std::size_t at = 0; at < w.bytes.size(); ++at) {
        std::size_t record = 0;
        while (w.ends[record] <= at) {
            ++record;
        }
        for (const char mask : {'\x01', '\x80', '\xFF'}) {
            std::string damaged = w.bytes;
            damaged[at] = static_cast<char>(damaged[at] ^ mask);
            const JournalContents read = ReadJournal(damaged);
            ASSERT_EQ(read.records, Records(w.records.begin(), w.records.begin() + record))
                << "byte " << at;
            ASSERT_NE(read.tail, JournalTail::Clean) << "byte " << at;
            EXPECT_EQ(read.tail == JournalTail::Foreign, at < 12) << "byte " << at;
        }
    }
}

std::string U32(std::uint32_t value) {
    std::string out;
    for (int shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
    return out;
}

std::string Text(std::string_view text) {
    return U32(static_cast<std::uint32_t>(text.size())) + std::string(text);
}

// A record framed with a correct CRC around any body: what only the
// reader's checks of the content can refuse.
std::string Framed(const std::string& body) {
    const std::string sized = U32(static_cast<std::uint32_t>(body.size())) + body;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(sized.data()), static_cast<uInt>(sized.size())));
    return sized.substr(0, 4) + U32(crc) + body;
}

TEST(InstallJournal, RecordsWithAValidCrcButWrongContentAreRefused) {
    Writer w("C:\\Z");
    w.Add(JournalRecord::LogLine("H|"));
    const std::string seq2 = U32(2);
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {
        {"an unknown kind", std::string(1, '\x63') + seq2},
        {"kind zero", std::string(1, '\0') + seq2},
        {"a sequence skipped", std::string(1, '\x02') + U32(3) + Text("C:\\Z\\A")},
        {"a second Begin", std::string(1, '\x01') + seq2 + Text("C:\\Y")},
        {"a byte after the fields", std::string(1, '\x02') + seq2 + Text("C:\\Z\\A") + "x"},
        {"a text longer than its record", std::string(1, '\x02') + seq2 + U32(200) + "C:\\Z"},
        {"a text longer than any path", std::string(1, '\x02') + seq2 + U32(kJournalMaxText + 1)},
        {"an empty folder name", std::string(1, '\x02') + seq2 + Text("")},
        {"a NUL inside a path", std::string(1, '\x02') + seq2 + Text(std::string("C:\\Z\0\\A", 7))},
        {"a line break in a log line", std::string(1, '\x06') + seq2 + Text("C:\\a\r\nC:\\b")},
        {"an unknown keep method",
         std::string(1, '\x04') + seq2 + Text("C:\\Z\\a") + Text("C:\\Z\\T\\k") + U32(0) + "\x04"},
        {"unknown placement flags",
         std::string(1, '\x05') + seq2 + Text("C:\\Z\\a") + Text("") + "\x04"},
        {"Done of a log line", std::string(1, '\x07') + seq2 + U32(1)},
        {"Done of itself", std::string(1, '\x07') + seq2 + U32(2)},
        {"Done of the Begin", std::string(1, '\x07') + seq2 + U32(0)},
        {"a Done cut short", std::string(1, '\x07') + seq2 + "\x01"},
    };
    for (const Case& c : cases) {
        const JournalContents read = ReadJournal(w.bytes + Framed(c.body) + Framed(c.body));
        EXPECT_EQ(read.records, w.records) << c.what;
        EXPECT_EQ(read.tail, JournalTail::Damaged) << c.what;
        EXPECT_EQ(read.trustedSize, w.bytes.size()) << c.what;
    }
}

TEST(InstallJournal, FrameSizesAreCheckedBeforeTheBytesAreRead) {
    const Writer w = SampleRun();
    const std::string head = w.bytes.substr(0, w.ends[0]);
    struct Case {
        const char* what;
        std::string tail;
        JournalTail expected;
    } cases[] = {
        {"a size no record can have", U32(0xFFFFFFF0) + U32(0) + "x", JournalTail::Damaged},
        {"a size below the smallest body", U32(4) + U32(0) + "abcd", JournalTail::Damaged},
        {"a size beyond the file's end", U32(64) + U32(0) + "abc", JournalTail::Torn},
        {"half a frame", "\x05\x00\x00", JournalTail::Torn},
        {"zeros of a file grown but not written", std::string(64, '\0'), JournalTail::Damaged},
    };
    for (const Case& c : cases) {
        const JournalContents read = ReadJournal(head + c.tail);
        EXPECT_EQ(read.records.size(), 1u) << c.what;
        EXPECT_EQ(read.tail, c.expected) << c.what;
    }
}

TEST(InstallJournal, OnlyThisFormatAndVersionIsRead) {
    const std::string begin = SampleRun().bytes.substr(12);
    struct Case {
        const char* what;
        std::string bytes;
        JournalTail expected;
    } cases[] = {
        {"an empty file", "", JournalTail::Torn},
        {"a mark cut short", "ZIRKJ", JournalTail::Torn},
        {"another file", "PK\x03\x04 something else entirely", JournalTail::Foreign},
        {"a later version", std::string("ZIRKJRNL\x02\0\0\0", 12) + begin, JournalTail::Foreign},
        {"no records yet", std::string("ZIRKJRNL\x01\0\0\0", 12), JournalTail::Clean},
    };
    for (const Case& c : cases) {
        const JournalContents read = ReadJournal(c.bytes);
        EXPECT_TRUE(read.records.empty()) << c.what;
        EXPECT_EQ(read.tail, c.expected) << c.what;
    }
}

TEST(InstallJournal, EncoderRefusesWhatTheReaderWouldRefuse) {
    Writer w("C:\\Z");
    const std::uint32_t line = w.Add(JournalRecord::LogLine("H|"));
    const JournalRecord refused[] = {
        JournalRecord::FolderMade(""),
        JournalRecord::FolderMade(std::string("C:\\Z\0x", 6)),
        JournalRecord::FolderMade(std::string(kJournalMaxText + 1, 'a')),
        JournalRecord::FileKept("C:\\Z\\a", "", 0, KeepMethod::Copy),
        JournalRecord::FileKept("C:\\Z\\a", "C:\\Z\\T\\k", 0, static_cast<KeepMethod>(9)),
        JournalRecord::FilePlaced("C:\\Z\\a", "", 0x80),
        JournalRecord::LogLine("two\nlines"),
        JournalRecord::Done(line),
        JournalRecord::Done(line + 1),
        JournalRecord::Begin("C:\\Y"),
    };
    for (const JournalRecord& r : refused) {
        EXPECT_THROW(w.encoder.Append(r), std::invalid_argument) << r.path;
    }
    // Nothing refused took a sequence number.
    w.Add(JournalRecord::End());
    EXPECT_EQ(ReadJournal(w.bytes).records, w.records);
}

// Recovery appends its End after what it could trust, the torn tail cut off.
TEST(InstallJournal, RecoveryContinuesTheTrustedRecords) {
    Writer w("C:\\Z");
    w.Made(JournalRecord::FolderMade("C:\\Z\\A"));
    const std::string torn =
        w.bytes + Framed(std::string(1, '\x02') + U32(3) + Text("C:\\Z\\B")).substr(0, 9);
    const JournalContents read = ReadJournal(torn);
    ASSERT_EQ(read.tail, JournalTail::Torn);
    JournalEncoder encoder = JournalEncoder::After(read.records);
    const std::string resumed =
        torn.substr(0, read.trustedSize) + encoder.Append(JournalRecord::End()).bytes;
    const JournalContents again = ReadJournal(resumed);
    EXPECT_EQ(again.tail, JournalTail::Clean);
    ASSERT_EQ(again.records.size(), 4u);
    EXPECT_EQ(again.records.back().kind, JournalKind::End);
    EXPECT_EQ(PlanRecovery(again.records).ending, RunEnding::Ended);
}

TEST(InstallJournal, LogLinesComeFromLinesAndLoggedPlacementsThatAreDone) {
    Writer w("C:\\Z");
    w.Add(JournalRecord::LogLine("H|"));
    w.Add(JournalRecord::LogLine("C:\\Z\\extra.txt"));
    w.Made(JournalRecord::FilePlaced("C:\\Z\\a.txt", "", kPlacedLogged));
    w.Add(JournalRecord::FilePlaced("C:\\Z\\failed.txt", "", kPlacedLogged));
    w.Made(JournalRecord::FilePlaced("C:\\Windows\\sys.dll", "", 0));
    w.Add(JournalRecord::LogLine("C:\\Z\\settings.ini"));  // kept where it was
    w.Made(JournalRecord::FilePlaced("C:\\Menu\\Zoë 李.lnk", "", kPlacedLogged));
    w.Made(JournalRecord::FilePlaced("C:\\Z\\UNINST\\zirk.log", "", 0));
    EXPECT_EQ(JournalLogLines(w.records),
              (std::vector<std::string>{"H|", "C:\\Z\\extra.txt", "C:\\Z\\a.txt",
                                        "C:\\Z\\settings.ini", "C:\\Menu\\Zoë 李.lnk"}));
}

TEST(InstallJournal, PlanUndoesTheNewestChangeFirst) {
    Writer w("C:\\Z");
    w.Made(JournalRecord::FolderMade("C:\\Z"));
    w.Made(JournalRecord::FolderMade("C:\\Z\\UNINST"));
    w.Made(JournalRecord::StagingMade("C:\\Z\\TEMP"));
    w.Add(JournalRecord::LogLine("H|"));
    w.Made(JournalRecord::FolderMade("C:\\Z\\Папка"));
    w.Made(JournalRecord::FileKept("C:\\Z\\Папка\\a", "C:\\Z\\TEMP\\.zirk-old-1", kReadOnly,
                                   KeepMethod::HardLink));
    w.Made(JournalRecord::FilePlaced("C:\\Z\\Папка\\a", "C:\\Z\\TEMP\\.zirk-old-1", kPlacedLogged));
    w.Made(JournalRecord::FilePlaced("C:\\Z\\Папка\\b", "", kPlacedLogged));
    w.Made(JournalRecord::FilePlaced("C:\\Win\\s.dll", "", kPlacedOverUnkept));
    w.Made(JournalRecord::FileKept("C:\\Z\\UNINST\\z.log", "C:\\Z\\TEMP\\.zirk-old-2", kArchive,
                                   KeepMethod::Copy));
    w.Add(JournalRecord::FilePlaced("C:\\Z\\UNINST\\z.log", "C:\\Z\\TEMP\\.zirk-old-2", 0));
    const RecoveryPlan plan = PlanRecovery(w.records);
    EXPECT_EQ(plan.ending, RunEnding::Interrupted);
    EXPECT_EQ(plan.destination, "C:\\Z");
    EXPECT_EQ(
        plan.steps,
        (std::vector<Step>{
            Step::Restore("C:\\Z\\UNINST\\z.log", "C:\\Z\\TEMP\\.zirk-old-2", kArchive),
            Step::Remove("C:\\Z\\Папка\\b"),
            Step::Restore("C:\\Z\\Папка\\a", "C:\\Z\\TEMP\\.zirk-old-1", kReadOnly),
            Step::RemoveFolder("C:\\Z\\Папка"),
            Step::Staging("C:\\Z\\TEMP", {"C:\\Z\\TEMP\\.zirk-old-2", "C:\\Z\\TEMP\\.zirk-old-1"}),
            Step::RemoveFolder("C:\\Z\\UNINST"),
            Step::RemoveFolder("C:\\Z"),
        }));
    EXPECT_EQ(plan.unrestorable, std::vector<std::string>{"C:\\Win\\s.dll"});
}

// What a kept copy is when the crash came depends on how it was being kept
// and whether that was done.
TEST(InstallJournal, KeptCopyStepFollowsItsMethodAndDone) {
    const std::string d = "C:\\Z\\a", k = "C:\\Z\\T\\.zirk-old-1";
    struct Case {
        KeepMethod method;
        bool done;
        Step step;
    } cases[] = {
        {KeepMethod::Copy, false, Step::Remove(k)},  // partial: the file is untouched
        // A second name of the file, whose read-only mark the removal of
        // that name would take from the file itself.
        {KeepMethod::HardLink, false, Step::Restore(d, k, 7)},
        {KeepMethod::Rename, false, Step::Restore(d, k, 7)},  // moved whole, or not at all
        {KeepMethod::HardLink, true, Step::Restore(d, k, 7)},
        {KeepMethod::Copy, true, Step::Restore(d, k, 7)},
        {KeepMethod::Rename, true, Step::Restore(d, k, 7)},
    };
    for (const Case& c : cases) {
        Writer w("C:\\Z");
        const std::uint32_t keep = w.Add(JournalRecord::FileKept(d, k, 7, c.method));
        if (c.done) {
            w.Add(JournalRecord::Done(keep));
        }
        EXPECT_EQ(PlanRecovery(w.records).steps, std::vector<Step>{c.step})
            << static_cast<int>(c.method) << " done " << c.done;
    }
}

// A copy that could not go back must survive: an older attempt's "remove"
// never follows the newest attempt's restore.
TEST(InstallJournal, OnlyTheNewestAttemptOfAKeptCopyCounts) {
    Writer w("C:\\Z");
    w.Made(JournalRecord::StagingMade("C:\\Z\\T"));
    w.Add(JournalRecord::FileKept("C:\\Z\\a", "C:\\Z\\T\\k", 1, KeepMethod::HardLink));
    w.Add(JournalRecord::FileKept("C:\\Z\\a", "C:\\Z\\T\\k", 1, KeepMethod::Rename));
    w.Made(JournalRecord::FileKept("C:\\Z\\a", "C:\\Z\\T\\k", 1, KeepMethod::Copy));
    w.Made(JournalRecord::FilePlaced("C:\\Z\\a", "C:\\Z\\T\\k", 0));
    EXPECT_EQ(PlanRecovery(w.records).steps,
              (std::vector<Step>{Step::Restore("C:\\Z\\a", "C:\\Z\\T\\k", 1),
                                 Step::Staging("C:\\Z\\T", {"C:\\Z\\T\\k"})}));
}

TEST(InstallJournal, PlanLeavesWhatItCannotAccountFor) {
    Writer w("C:\\Z");
    // Not known to be made by the run: only an empty one goes.
    w.Add(JournalRecord::StagingMade("C:\\Z\\T"));
    // Names a kept copy no record kept for it: which version it holds is
    // unknown.
    w.Made(JournalRecord::FileKept("C:\\Z\\other", "C:\\Z\\T\\k", 0, KeepMethod::Copy));
    w.Made(JournalRecord::FilePlaced("C:\\Z\\a", "C:\\Z\\T\\k", 0));
    w.Made(JournalRecord::FilePlaced("C:\\Z\\b", "C:\\Z\\T\\never", 0));
    const RecoveryPlan plan = PlanRecovery(w.records);
    EXPECT_EQ(plan.steps, (std::vector<Step>{Step::Restore("C:\\Z\\other", "C:\\Z\\T\\k", 0),
                                             Step::RemoveFolder("C:\\Z\\T")}));
    EXPECT_EQ(plan.unrestorable, (std::vector<std::string>{"C:\\Z\\b", "C:\\Z\\a"}));
}

// A new file announced with its batch found something in its place when
// its turn came: the file there was kept and replaced step by step. The
// first intent never happened, so a rollback brings the old file back and
// leaves it, while a new file that was placed goes.
TEST(InstallJournal, AnIntentOvertakenByANewerChangeOfItsPathIsNotUndone) {
    const std::string a = "C:\\Z\\a", k = "C:\\Z\\T\\.zirk-old-1";
    Writer w("C:\\Z");
    w.Add(JournalRecord::FilePlaced(a, "", kPlacedLogged));
    w.Made(JournalRecord::FilePlaced("C:\\Z\\b", "", kPlacedLogged));
    w.Made(JournalRecord::FileKept(a, k, kArchive, KeepMethod::Rename));
    w.Made(JournalRecord::FilePlaced(a, k, kPlacedLogged));
    EXPECT_EQ(PlanRecovery(w.records).steps,
              (std::vector<Step>{Step::Restore(a, k, kArchive), Step::Remove("C:\\Z\\b")}));

    // Done, the same intent is the run's file, whatever came after it (a
    // later volume's file of the same name).
    Writer done("C:\\Z");
    done.Made(JournalRecord::FilePlaced(a, "", kPlacedLogged));
    done.Made(JournalRecord::FileKept(a, k, kArchive, KeepMethod::HardLink));
    done.Made(JournalRecord::FilePlaced(a, k, kPlacedLogged));
    EXPECT_EQ(PlanRecovery(done.records).steps,
              (std::vector<Step>{Step::Restore(a, k, kArchive), Step::Remove(a)}));
}

TEST(InstallJournal, EndingsOtherThanAnInterruption) {
    Writer w("C:\\Z");
    EXPECT_EQ(PlanRecovery({}).ending, RunEnding::NoRun);
    w.Made(JournalRecord::FolderMade("C:\\Z\\A"));
    w.Made(JournalRecord::StagingMade("C:\\Z\\T"));
    w.Made(JournalRecord::FileKept("C:\\Z\\a", "C:\\Z\\T\\k", 0, KeepMethod::HardLink));
    w.Made(JournalRecord::FilePlaced("C:\\Z\\a", "C:\\Z\\T\\k", kPlacedLogged));
    w.Add(JournalRecord::Commit());
    RecoveryPlan plan = PlanRecovery(w.records);
    EXPECT_EQ(plan.ending, RunEnding::Committed);
    // The installation stays; its kept copies are no longer wanted.
    EXPECT_EQ(plan.steps, std::vector<Step>{Step::Staging("C:\\Z\\T", {})});
    w.Add(JournalRecord::End());
    plan = PlanRecovery(w.records);
    EXPECT_EQ(plan.ending, RunEnding::Ended);
    EXPECT_TRUE(plan.steps.empty());
}

// A disk of folders and files, files as shared nodes so that a hard link is
// a second name of one file. Enough of the system's rules to catch a plan
// that would fail or lose data: no replacing or deleting a read-only file.
struct Disk {
    struct Node {
        std::string data;
        std::uint32_t attributes = 0;
    };
    std::map<std::string, std::shared_ptr<Node>> files;
    std::set<std::string> folders;

    Disk() = default;
    // A disk of its own, its links still shared within it.
    Disk(const Disk& other) : folders(other.folders) {
        std::map<const Node*, std::shared_ptr<Node>> copies;
        for (const auto& [path, node] : other.files) {
            auto& copy = copies[node.get()];
            if (!copy) {
                copy = std::make_shared<Node>(*node);
            }
            files[path] = copy;
        }
    }

    bool Has(const std::string& path) const { return files.count(path) != 0; }
    bool Empty(const std::string& folder) const {
        const std::string inside = folder + "\\";
        const auto under = [&](const std::string& p) { return p.starts_with(inside); };
        return std::none_of(files.begin(), files.end(), [&](auto& f) { return under(f.first); }) &&
               std::none_of(folders.begin(), folders.end(), under);
    }
    void Put(const std::string& path, std::string data, std::uint32_t attributes = 0) {
        files[path] = std::make_shared<Node>(Node{std::move(data), attributes});
    }
    void Move(const std::string& from, const std::string& to) {
        ASSERT_TRUE(Has(from)) << from;
        ASSERT_FALSE(Has(to) && (files[to]->attributes & kReadOnly)) << "read-only " << to;
        files[to] = files[from];
        files.erase(from);
    }
    void Delete(const std::string& path) {
        ASSERT_FALSE(files.at(path)->attributes & kReadOnly) << "read-only " << path;
        files.erase(path);
    }
    // What a person would see: names, contents, attributes.
    std::map<std::string, std::pair<std::string, std::uint32_t>> View() const {
        std::map<std::string, std::pair<std::string, std::uint32_t>> view;
        for (const auto& [path, node] : files) {
            view[path] = {node->data, node->attributes};
        }
        return view;
    }
    bool operator==(const Disk& other) const {
        return folders == other.folders && View() == other.View();
    }
};

// The plan carried out as the installer will, one disk operation at a
// time, stopping after budget operations (a crash during recovery).
void Recover(Disk& disk, const RecoveryPlan& plan, int budget = -1) {
    std::vector<std::function<void()>> ops;
    for (const Step& s : plan.steps) {
        switch (s.action) {
            case Step::Action::RestoreKept:
                ops.push_back([&disk, s] {
                    if (disk.Has(s.kept) && disk.Has(s.path)) {
                        disk.files[s.path]->attributes &= ~kReadOnly;
                    }
                });
                ops.push_back([&disk, s] {
                    if (disk.Has(s.kept)) {
                        disk.files[s.kept]->attributes &= ~kReadOnly;
                    }
                });
                ops.push_back([&disk, s] {
                    if (disk.Has(s.kept) && disk.Has(s.path) &&
                        disk.files[s.kept] == disk.files[s.path]) {
                        disk.Delete(s.kept);
                    } else if (disk.Has(s.kept)) {
                        disk.Move(s.kept, s.path);
                    }
                });
                ops.push_back([&disk, s] {
                    if (disk.Has(s.path)) {
                        disk.files[s.path]->attributes = s.attributes;
                    }
                });
                break;
            case Step::Action::RemoveFile:
                ops.push_back([&disk, s] {
                    if (disk.Has(s.path)) {
                        disk.files[s.path]->attributes &= ~kReadOnly;
                    }
                });
                ops.push_back([&disk, s] {
                    if (disk.Has(s.path)) {
                        disk.Delete(s.path);
                    }
                });
                break;
            case Step::Action::RemoveEmptyFolder:
                ops.push_back([&disk, s] {
                    if (disk.folders.count(s.path) && disk.Empty(s.path)) {
                        disk.folders.erase(s.path);
                    }
                });
                break;
            case Step::Action::RemoveStaging:
                ops.push_back([&disk, s] {
                    std::erase_if(disk.files, [&](const auto& f) {
                        return f.first.starts_with(s.path + "\\") &&
                               std::find(s.spared.begin(), s.spared.end(), f.first) ==
                                   s.spared.end();
                    });
                });
                ops.push_back([&disk, s] {
                    if (disk.folders.count(s.path) && disk.Empty(s.path)) {
                        disk.folders.erase(s.path);
                    }
                });
                break;
        }
    }
    for (const auto& op : ops) {
        if (budget-- == 0) {
            return;
        }
        op();
    }
}

struct Crash {};

// An installation over an earlier one, as the installer makes it: each
// change's intent on the disk before it (alone, or with its batch's in one
// flush), its Done appended after it and on the disk only with the next
// flush; it crashes when its budget of operations (flushes and disk
// changes alike) is spent, and the disk then holds what was flushed.
class Installation {
public:
    Installation(Disk& disk, int budget) : disk_(disk), budget_(budget) {}

    std::string journal;

    void Run() {
        unflushed_ = encoder_.Start(kDest);
        Flush();
        Made(JournalRecord::FolderMade(kDest + "\\SAMPLES"), [&] { Folder("SAMPLES"); });
        Made(JournalRecord::StagingMade(kTemp), [&] { Folder("TEMP"); });
        Flush();  // known to be the run's before anything goes into it
        Log(JournalRecord::LogLine("H|"));
        Change([&] { disk_.Put(kTemp + "\\a.txt", "new a", kReadOnly); });
        Change([&] { disk_.Put(kTemp + "\\李.pas", "new 李"); });
        Change([&] { disk_.Put(kTemp + "\\a.txt.part", "unpacking"); });

        // Replacing a read-only file, kept by a link.
        const std::string a = kDest + "\\a.txt", k1 = kTemp + "\\.zirk-old-1";
        Made(JournalRecord::FileKept(a, k1, kReadOnly | kArchive, KeepMethod::HardLink),
             [&] { disk_.files[k1] = disk_.files[a]; });
        Change([&] { disk_.files[a]->attributes &= ~kReadOnly; });
        Made(JournalRecord::FilePlaced(a, k1, kPlacedLogged),
             [&] { disk_.Move(kTemp + "\\a.txt", a); });
        // A new file in a new folder.
        const std::string li = kDest + "\\SAMPLES\\李.pas";
        Made(JournalRecord::FilePlaced(li, "", kPlacedLogged),
             [&] { disk_.Move(kTemp + "\\李.pas", li); });
        // A shortcut written in place over an old one moved away.
        const std::string lnk = "C:\\Menu\\Zirk.lnk", k2 = kTemp + "\\.zirk-old-2";
        Made(JournalRecord::FileKept(lnk, k2, kArchive, KeepMethod::Rename),
             [&] { disk_.Move(lnk, k2); });
        Made(JournalRecord::FilePlaced(lnk, k2, kPlacedLogged), [&] {
            disk_.Put(lnk, "");
            Change([&] { disk_.files[lnk]->data = "new link"; });
        });
        // A batch: a file replaced by a link, a new file, and a file whose
        // link cannot be made (another file system), which is then kept and
        // replaced step by step.
        const std::string b = kDest + "\\b.txt", k4 = kTemp + "\\.zirk-old-4";
        const std::string c = kDest + "\\c.txt", d = kDest + "\\d.txt";
        const std::string k5 = kTemp + "\\.zirk-old-5", k6 = kTemp + "\\.zirk-old-6";
        Change([&] {
            disk_.Put(kTemp + "\\b.txt", "new b");
            disk_.Put(kTemp + "\\c.txt", "new c");
            disk_.Put(kTemp + "\\d.txt", "new d");
        });
        const std::uint32_t keepB =
            Log(JournalRecord::FileKept(b, k4, kArchive, KeepMethod::HardLink));
        const std::uint32_t placeB = Log(JournalRecord::FilePlaced(b, k4, kPlacedLogged));
        const std::uint32_t placeC = Log(JournalRecord::FilePlaced(c, "", kPlacedLogged));
        Log(JournalRecord::FileKept(d, k5, kArchive, KeepMethod::HardLink));
        Log(JournalRecord::FilePlaced(d, k5, kPlacedLogged));
        Flush();
        Change([&] { disk_.files[k4] = disk_.files[b]; });
        Log(JournalRecord::Done(keepB));
        Change([&] { disk_.Move(kTemp + "\\b.txt", b); });
        Log(JournalRecord::Done(placeB));
        Change([&] { disk_.Move(kTemp + "\\c.txt", c); });
        Log(JournalRecord::Done(placeC));
        Made(JournalRecord::FileKept(d, k6, kArchive, KeepMethod::Rename),
             [&] { disk_.Move(d, k6); });
        Made(JournalRecord::FilePlaced(d, k6, kPlacedLogged),
             [&] { disk_.Move(kTemp + "\\d.txt", d); });
        // The log: the earlier one copied (the copy written in two steps),
        // then rewritten in place.
        const std::string log = kDest + "\\UNINST\\zirk.log", k3 = kTemp + "\\.zirk-old-3";
        Made(JournalRecord::FileKept(log, k3, kArchive, KeepMethod::Copy), [&] {
            disk_.Put(k3, "", kArchive);
            Change([&] { disk_.files[k3]->data = disk_.files[log]->data; });
        });
        Made(JournalRecord::FilePlaced(log, k3, 0), [&] {
            disk_.files[log]->data = "";
            Change([&] { disk_.files[log]->data = "H|\r\nold\r\nnew"; });
        });
        Log(JournalRecord::Commit());
        Flush();
        Change([&] {
            std::erase_if(disk_.files,
                          [&](const auto& f) { return f.first.starts_with(kTemp + "\\"); });
        });
        Change([&] { disk_.folders.erase(kTemp); });
        Log(JournalRecord::End());
        Flush();
    }

private:
    inline static const std::string kDest = "C:\\Zoë\\Программы";
    inline static const std::string kTemp = kDest + "\\TEMP";

    void Tick() {
        if (budget_-- == 0) {
            throw Crash{};
        }
    }
    // Appended, not yet on the disk.
    std::uint32_t Log(JournalRecord r) {
        JournalEncoder::Appended appended = encoder_.Append(std::move(r));
        unflushed_ += appended.bytes;
        return appended.sequence;
    }
    void Flush() {
        Tick();
        journal += unflushed_;
        unflushed_.clear();
    }
    void Change(const std::function<void()>& change) {
        Tick();
        change();
    }
    void Made(JournalRecord intent, const std::function<void()>& change) {
        const std::uint32_t sequence = Log(std::move(intent));
        Flush();
        Change(change);
        Log(JournalRecord::Done(sequence));
    }
    void Folder(const std::string& name) { disk_.folders.insert(kDest + "\\" + name); }

    Disk& disk_;
    int budget_;
    JournalEncoder encoder_;
    std::string unflushed_;
};

Disk EarlierInstallation() {
    Disk disk;
    disk.folders = {"C:\\Menu", "C:\\Zoë\\Программы", "C:\\Zoë\\Программы\\UNINST"};
    disk.Put("C:\\Zoë\\Программы\\a.txt", "old a", kReadOnly | kArchive);
    disk.Put("C:\\Zoë\\Программы\\b.txt", "old b", kArchive);
    disk.Put("C:\\Zoë\\Программы\\d.txt", "old d", kArchive);
    disk.Put("C:\\Zoë\\Программы\\mine.txt", "the user's");
    disk.Put("C:\\Zoë\\Программы\\UNINST\\zirk.log", "H|\r\nold", kArchive);
    disk.Put("C:\\Menu\\Zirk.lnk", "old link", kArchive);
    return disk;
}

// After a crash at any instant, recovery from the journal alone gives back
// the disk as it was, or, once the run is committed, as installed; a
// recovery cut short at any instant and started again ends the same.
TEST(InstallJournal, RecoveryAfterACrashAtAnyInstantRestoresTheDisk) {
    const Disk before = EarlierInstallation();
    Disk installed = before;
    Installation(installed, -1).Run();
    ASSERT_TRUE(installed.Has("C:\\Zoë\\Программы\\SAMPLES\\李.pas"));
    for (int crashAt = 0;; ++crashAt) {
        Disk crashed = before;
        Installation run(crashed, crashAt);
        bool finished = true;
        try {
            run.Run();
        } catch (const Crash&) {
            finished = false;
        }
        const RecoveryPlan plan = PlanRecovery(ReadJournal(run.journal).records);
        const Disk& expected =
            plan.ending == RunEnding::Interrupted || plan.ending == RunEnding::NoRun ? before
                                                                                     : installed;
        for (int recoveryCut = 0; recoveryCut <= 4 * static_cast<int>(plan.steps.size());
             ++recoveryCut) {
            Disk disk = crashed;
            Recover(disk, plan, recoveryCut);
            Recover(disk, plan);
            ASSERT_TRUE(disk == expected) << "crash after " << crashAt << " operations, recovery "
                                          << "cut after " << recoveryCut;
            if (HasFatalFailure()) {
                return;
            }
        }
        if (finished) {
            EXPECT_EQ(plan.ending, RunEnding::Ended);
            break;
        }
    }
}

// One journal per folder, whatever spelling names it.
TEST(InstallJournal, FileNameFollowsTheFolderNotItsSpelling) {
    const std::string name = JournalFileName("C:\\Program Files\\ZIRK");
    EXPECT_EQ(name.size(), 20u);
    EXPECT_TRUE(name.ends_with(".zjr"));
    EXPECT_EQ(JournalFileName("c:\\program files\\zirk\\"), name);
    EXPECT_EQ(JournalFileName("C:\\Учёба\\ZIRK"), JournalFileName("c:\\УЧЁБА\\zirk"));
    EXPECT_NE(JournalFileName("C:\\Program Files\\ZIRK2"), name);
    EXPECT_NE(JournalFileName("D:\\Program Files\\ZIRK"), name);
}

}  // namespace
}  // namespace zirk
