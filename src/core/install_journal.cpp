/*
 * Keeps a run's changes as an append-only list of records and works out from it how to undo or
 * finish an interrupted run. JournalEncoder numbers, checks and frames each record; ReadJournal
 * applies the same checks and stops at the first frame that fails them, so what it returns is an
 * unbroken run from the start. PlanRecovery and JournalLogLines then work on those records alone.
 * A record's sequence is its index in the list, which is how a Done names the intent it completes.
 */
#include "core/install_journal.h"

#include <zlib.h>

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <unordered_set>

#include "core/text.h"

namespace zirk {

namespace {

// The length is given, so the mark is eight bytes whatever their values; a zero byte would not cut
// it short.
constexpr std::string_view kMark{kJournalMark, 8};
// kind + sequence, then at most two texts, the attributes and the method.
constexpr std::size_t kMinBody = 1 + 4;
// The largest body is a FileKept: two texts, each with its four-byte length, then four bytes of
// attributes and one of method.
constexpr std::size_t kMaxBody = kMinBody + 2 * (4 + kJournalMaxText) + 4 + 1;

// Lowest byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
void PutU32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

// The caller makes sure that four bytes are there. The cast to unsigned char keeps a byte of 0x80
// or more from being sign-extended over the higher ones.
std::uint32_t GetU32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

void PutText(std::string& out, std::string_view text) {
    PutU32(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

// Of the size bytes and the body: a size damaged into another record's is
// caught too.
std::uint32_t Crc(std::string_view sizeBytes, std::string_view body) {
    uLong crc = crc32(0, nullptr, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(sizeBytes.data()),
                static_cast<uInt>(sizeBytes.size()));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return static_cast<std::uint32_t>(crc);
}

// A text that names a file or a line: no control character, which no
// Windows path holds and which would cut or split it on its way out.
bool PlainText(std::string_view text) {
    return text.size() <= kJournalMaxText && std::none_of(text.begin(), text.end(), [](char c) {
               return static_cast<unsigned char>(c) < 0x20;
           });
}

bool PathText(std::string_view text) {
    return !text.empty() && PlainText(text);
}

// The kinds that announce a change before it is made, and so the only ones a Done may name.
bool IsIntent(JournalKind kind) {
    return kind == JournalKind::FolderMade || kind == JournalKind::StagingMade ||
           kind == JournalKind::FileKept || kind == JournalKind::FilePlaced;
}

// The checks a record passes to be written or trusted; before holds the
// kinds of the records ahead of it.
bool Acceptable(const JournalRecord& r, const std::vector<JournalKind>& before) {
    // The sequence must equal the record's index, so a lost, repeated or reordered record is
    // refused even if its checksum holds. The second test makes Begin the first record and allows
    // it nowhere else.
    if (r.sequence != before.size() || (r.kind == JournalKind::Begin) != before.empty()) {
        return false;
    }
    switch (r.kind) {
        case JournalKind::Begin:
        case JournalKind::FolderMade:
        case JournalKind::StagingMade:
            return PathText(r.path);
        case JournalKind::FileKept:
            // The method was cast from a plain byte when it was read, so its range is checked
            // here.
            return PathText(r.path) && PathText(r.kept) && r.method >= KeepMethod::HardLink &&
                   r.method <= KeepMethod::Copy;
        case JournalKind::FilePlaced:
            // The kept copy may be empty, which means that none was made. An unknown flag bit
            // refuses the record rather than being ignored.
            return PathText(r.path) && PlainText(r.kept) && (r.flags & ~kPlacedKnownFlags) == 0;
        case JournalKind::LogLine:
            return PlainText(r.path);
        case JournalKind::Done:
            // An intent can only be one that stands earlier in the journal, so a Done naming
            // itself or a later record fails.
            return r.intent < before.size() && IsIntent(before[r.intent]);
        case JournalKind::Commit:
        case JournalKind::End:
            return true;
    }
    return false;
}

// The order and width of the fields here must match DecodeBody; a change to one alone makes the
// reader refuse what the writer wrote.
std::string EncodeBody(const JournalRecord& r) {
    std::string body;
    body += static_cast<char>(r.kind);
    PutU32(body, r.sequence);
    switch (r.kind) {
        case JournalKind::Begin:
        case JournalKind::FolderMade:
        case JournalKind::StagingMade:
        case JournalKind::LogLine:
            PutText(body, r.path);
            break;
        case JournalKind::FileKept:
            PutText(body, r.path);
            PutText(body, r.kept);
            PutU32(body, r.attributes);
            body += static_cast<char>(r.method);
            break;
        case JournalKind::FilePlaced:
            PutText(body, r.path);
            PutText(body, r.kept);
            body += static_cast<char>(r.flags);
            break;
        case JournalKind::Done:
            PutU32(body, r.intent);
            break;
        case JournalKind::Commit:
        case JournalKind::End:
            break;
    }
    return body;
}

// Reads a body's fields, each against the bytes that are left.
class BodyReader {
public:
    explicit BodyReader(std::string_view body) : body_(body) {}

    bool U8(std::uint8_t& value) {
        if (body_.size() - at_ < 1) {
            return false;
        }
        value = static_cast<std::uint8_t>(body_[at_++]);
        return true;
    }
    bool U32(std::uint32_t& value) {
        if (body_.size() - at_ < 4) {
            return false;
        }
        value = GetU32(body_, at_);
        at_ += 4;
        return true;
    }
    bool Text(std::string& text) {
        std::uint32_t size = 0;
        // The length is compared with the bytes left before anything is copied, so a wrong length
        // cannot read past the body.
        if (!U32(size) || size > kJournalMaxText || body_.size() - at_ < size) {
            return false;
        }
        text.assign(body_.substr(at_, size));
        at_ += size;
        return true;
    }
    bool AtEnd() const { return at_ == body_.size(); }

private:
    std::string_view body_;
    // Never passes body_.size(), since each read checks first; the unsigned subtractions above
    // rely on that not to wrap.
    std::size_t at_ = 0;
};

std::optional<JournalRecord> DecodeBody(std::string_view body) {
    BodyReader in(body);
    JournalRecord r;
    std::uint8_t kind = 0;
    if (!in.U8(kind) || !in.U32(r.sequence)) {
        return std::nullopt;
    }
    r.kind = static_cast<JournalKind>(kind);
    bool fields = false;
    std::uint8_t method = 0;
    switch (r.kind) {
        case JournalKind::Begin:
        case JournalKind::FolderMade:
        case JournalKind::StagingMade:
        case JournalKind::LogLine:
            fields = in.Text(r.path);
            break;
        case JournalKind::FileKept:
            // The && chain reads the fields in their written order and stops at the first one that
            // does not fit.
            fields = in.Text(r.path) && in.Text(r.kept) && in.U32(r.attributes) && in.U8(method);
            r.method = static_cast<KeepMethod>(method);
            break;
        case JournalKind::FilePlaced:
            fields = in.Text(r.path) && in.Text(r.kept) && in.U8(r.flags);
            break;
        case JournalKind::Done:
            fields = in.U32(r.intent);
            break;
        case JournalKind::Commit:
        case JournalKind::End:
            fields = true;
            break;
        default:
            return std::nullopt;
    }
    // Bytes left over after the last field refuse the body just as missing ones do.
    if (!fields || !in.AtEnd()) {
        return std::nullopt;
    }
    return r;
}

std::string Header() {
    std::string header(kMark);
    PutU32(header, kJournalVersion);
    return header;
}

// Leaves the sequence alone: Append assigns it, as only the encoder knows the record's place.
JournalRecord Record(JournalKind kind, std::string path = {}, std::string kept = {}) {
    JournalRecord r;
    r.kind = kind;
    r.path = std::move(path);
    r.kept = std::move(kept);
    return r;
}

}  // namespace

JournalRecord JournalRecord::Begin(std::string destination) {
    return Record(JournalKind::Begin, std::move(destination));
}
JournalRecord JournalRecord::FolderMade(std::string path) {
    return Record(JournalKind::FolderMade, std::move(path));
}
JournalRecord JournalRecord::StagingMade(std::string path) {
    return Record(JournalKind::StagingMade, std::move(path));
}
JournalRecord JournalRecord::FileKept(std::string destination, std::string kept,
                                      std::uint32_t attributes, KeepMethod method) {
    JournalRecord r = Record(JournalKind::FileKept, std::move(destination), std::move(kept));
    r.attributes = attributes;
    r.method = method;
    return r;
}
JournalRecord JournalRecord::FilePlaced(std::string path, std::string kept, std::uint8_t flags) {
    JournalRecord r = Record(JournalKind::FilePlaced, std::move(path), std::move(kept));
    r.flags = flags;
    return r;
}
JournalRecord JournalRecord::LogLine(std::string text) {
    return Record(JournalKind::LogLine, std::move(text));
}
// The intent is the sequence that Append gave to the record now completed.
JournalRecord JournalRecord::Done(std::uint32_t intent) {
    JournalRecord r = Record(JournalKind::Done);
    r.intent = intent;
    return r;
}
JournalRecord JournalRecord::Commit() {
    return Record(JournalKind::Commit);
}
JournalRecord JournalRecord::End() {
    return Record(JournalKind::End);
}

RecoveryStep RecoveryStep::Restore(std::string destination, std::string kept,
                                   std::uint32_t attributes) {
    return {Action::RestoreKept, std::move(destination), std::move(kept), attributes, {}};
}
RecoveryStep RecoveryStep::Remove(std::string path) {
    return {Action::RemoveFile, std::move(path), {}, 0, {}};
}
RecoveryStep RecoveryStep::RemoveFolder(std::string path) {
    return {Action::RemoveEmptyFolder, std::move(path), {}, 0, {}};
}
RecoveryStep RecoveryStep::Staging(std::string path, std::vector<std::string> spared) {
    return {Action::RemoveStaging, std::move(path), {}, 0, std::move(spared)};
}

// Resets the encoder first, so Begin gets sequence 0 even if this object was used for an earlier
// journal. The result is the header followed by the framed Begin.
std::string JournalEncoder::Start(std::string_view destination) {
    *this = JournalEncoder();
    return Header() + Append(JournalRecord::Begin(std::string(destination))).bytes;
}

JournalEncoder::Appended JournalEncoder::Append(JournalRecord record) {
    record.sequence = next_;
    // Refusing here, before kinds_ and next_ change, leaves the encoder as it was. A record that
    // got through would make ReadJournal stop at it and lose all that follows.
    if (!Acceptable(record, kinds_)) {
        throw std::invalid_argument("install journal: a record the reader would refuse");
    }
    const std::string body = EncodeBody(record);
    std::string bytes;
    PutU32(bytes, static_cast<std::uint32_t>(body.size()));
    // At this point bytes holds just the four size bytes, which the checksum covers along with the
    // body. A Commit, with a body of 5 bytes, makes a frame of 4 + 4 + 5 = 13.
    PutU32(bytes, Crc(bytes, body));
    bytes += body;
    kinds_.push_back(record.kind);
    return {next_++, std::move(bytes)};
}

// Continues a journal that was read back. The records must be the whole list from Begin on,
// because their count becomes the next sequence and their kinds are what a later Done is checked
// against.
JournalEncoder JournalEncoder::After(const std::vector<JournalRecord>& records) {
    JournalEncoder encoder;
    for (const JournalRecord& record : records) {
        encoder.kinds_.push_back(record.kind);
    }
    encoder.next_ = static_cast<std::uint32_t>(records.size());
    return encoder;
}

// Walks the frames and keeps trustedSize at the end of the last accepted one. Torn means that the
// bytes end inside a frame, Damaged that a frame is there but fails a check. With a good Begin
// followed by three stray bytes, the result is one record, a Torn tail and a trustedSize just
// after Begin.
JournalContents ReadJournal(std::string_view bytes) {
    JournalContents contents;
    const std::string header = Header();
    if (bytes.size() < header.size()) {
        // Cut short while being made, before any change could follow.
        contents.tail = header.starts_with(bytes) ? JournalTail::Torn : JournalTail::Foreign;
        return contents;
    }
    if (!bytes.starts_with(header)) {
        contents.tail = JournalTail::Foreign;
        return contents;
    }
    std::vector<JournalKind> kinds;
    std::size_t at = header.size();
    contents.trustedSize = at;
    for (;;) {
        const std::size_t left = bytes.size() - at;
        if (left == 0) {
            contents.tail = JournalTail::Clean;
            break;
        }
        if (left < kJournalFrameSize) {
            contents.tail = JournalTail::Torn;
            break;
        }
        const std::uint32_t size = GetU32(bytes, at);
        // Checked before the bytes left, so an impossible size counts as Damaged and not as a
        // frame cut short.
        if (size < kMinBody || size > kMaxBody) {
            contents.tail = JournalTail::Damaged;
            break;
        }
        if (left - kJournalFrameSize < size) {
            contents.tail = JournalTail::Torn;
            break;
        }
        const std::string_view body = bytes.substr(at + kJournalFrameSize, size);
        std::optional<JournalRecord> record;
        // The body is decoded only after its checksum matches, and the record must then also fit
        // the ones before it.
        if (Crc(bytes.substr(at, 4), body) == GetU32(bytes, at + 4)) {
            record = DecodeBody(body);
        }
        if (!record || !Acceptable(*record, kinds)) {
            contents.tail = JournalTail::Damaged;
            break;
        }
        kinds.push_back(record->kind);
        contents.records.push_back(std::move(*record));
        at += kJournalFrameSize + size;
        contents.trustedSize = at;
    }
    return contents;
}

namespace {

// One flag per record, set where a Done names that index. The flags line up because an accepted
// record's sequence is its index.
std::vector<bool> DoneIntents(const std::vector<JournalRecord>& records) {
    std::vector<bool> done(records.size(), false);
    for (const JournalRecord& r : records) {
        // The bound matters for lists that did not come through ReadJournal, which already refuses
        // such an intent.
        if (r.kind == JournalKind::Done && r.intent < done.size()) {
            done[r.intent] = true;
        }
    }
    return done;
}

bool Holds(const std::vector<JournalRecord>& records, JournalKind kind) {
    return std::any_of(records.begin(), records.end(),
                       [&](const JournalRecord& r) { return r.kind == kind; });
}

// Undoes the run from its newest record to its oldest, so files go before the folders made for
// them. For Begin, FolderMade, FileKept(a to k) and FilePlaced(a, k), with the intents done, the
// plan is: restore a from k, then remove the folder if it is empty.
void PlanRollback(const std::vector<JournalRecord>& records, const std::vector<bool>& done,
                  RecoveryPlan& plan) {
    // The oldest keep of each copy: a placement that names its copy is
    // undone by that copy's restore, which follows it in the plan.
    std::map<std::string, std::size_t> firstKeep;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].kind == JournalKind::FileKept) {
            // emplace leaves an existing entry alone, so the first index stays; the assignment in
            // the next loop overwrites, so there the last one does.
            firstKeep.emplace(records[i].kept, i);
        }
    }
    // The newest record that changes each path: an intent to place a new
    // file that was not done, with a newer change of the same path after
    // it, never happened (its Done would have come first), so the file
    // there is not the run's to remove.
    std::map<std::string, std::size_t> newestChange;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].kind == JournalKind::FileKept ||
            records[i].kind == JournalKind::FilePlaced) {
            newestChange[records[i].path] = i;
        }
    }
    std::unordered_set<std::string> keptPlanned;
    // Copies whose restore is already in the plan. The staging folder's record is older than the
    // copies kept after it was made, so by the time the walk reaches it this list holds them and
    // goes along with its step.
    std::vector<std::string> restored;
    // Compares before it decrements, so the walk ends at index 1 and leaves out Begin at 0: with
    // three records it visits 2, then 1.
    for (std::size_t i = records.size(); i-- > 1;) {
        const JournalRecord& r = records[i];
        switch (r.kind) {
            case JournalKind::FolderMade:
                // Planned whether or not the folder was known to be made; the step is for an empty
                // folder only, so one with other files in it is no target.
                plan.steps.push_back(RecoveryStep::RemoveFolder(r.path));
                break;
            case JournalKind::StagingMade:
                // Not known to be made: it may be someone else's that
                // appeared under the free name meanwhile.
                if (done[i]) {
                    plan.steps.push_back(RecoveryStep::Staging(r.path, restored));
                } else {
                    plan.steps.push_back(RecoveryStep::RemoveFolder(r.path));
                }
                break;
            case JournalKind::FileKept:
                // The newest attempt alone says what the copy is: an older
                // method's step could delete a copy that failed to go back.
                if (!keptPlanned.insert(r.kept).second) {
                    break;
                }
                // A copy not done may be partial, beside the file it was
                // made from, which is untouched. A link is that file under a
                // second name; a rename moved it whole or not at all.
                if (done[i] || r.method != KeepMethod::Copy) {
                    plan.steps.push_back(RecoveryStep::Restore(r.path, r.kept, r.attributes));
                    restored.push_back(r.kept);
                } else {
                    plan.steps.push_back(RecoveryStep::Remove(r.kept));
                }
                break;
            case JournalKind::FilePlaced: {
                if (!r.kept.empty()) {
                    const auto keep = firstKeep.find(r.kept);
                    // The copy can bring the old file back only if it was kept before this
                    // placement and from this same path. If so, no step is added here, as the
                    // FileKept record, reached later in the walk, gives it.
                    if (keep == firstKeep.end() || keep->second > i ||
                        records[keep->second].path != r.path) {
                        plan.unrestorable.push_back(r.path);
                    }
                } else if (r.flags & kPlacedOverUnkept) {
                    // The placement went over a file of which no copy was kept, so the path is
                    // reported and gets no removal step.
                    plan.unrestorable.push_back(r.path);
                } else if (!done[i] && newestChange[r.path] > i) {
                    // Superseded: see newestChange.
                } else {
                    plan.steps.push_back(RecoveryStep::Remove(r.path));
                }
                break;
            }
            case JournalKind::Begin:
            case JournalKind::LogLine:
            case JournalKind::Done:
            case JournalKind::Commit:
            case JournalKind::End:
                break;
        }
    }
}

}  // namespace

// Sorts the run into ended, committed or interrupted, and only an interrupted one is rolled back.
// Without a Begin at the front the plan comes back with no destination and no steps.
RecoveryPlan PlanRecovery(const std::vector<JournalRecord>& records) {
    RecoveryPlan plan;
    if (records.empty() || records.front().kind != JournalKind::Begin) {
        return plan;
    }
    plan.destination = records.front().path;
    const std::vector<bool> done = DoneIntents(records);
    // Tested before Commit, because a journal may hold both, and one that holds End needs no
    // steps.
    if (Holds(records, JournalKind::End)) {
        plan.ending = RunEnding::Ended;
        return plan;
    }
    if (Holds(records, JournalKind::Commit)) {
        // The installation stands: the old versions it kept are no longer
        // wanted, only the staging folder is left to remove.
        plan.ending = RunEnding::Committed;
        for (std::size_t i = records.size(); i-- > 1;) {
            if (records[i].kind == JournalKind::StagingMade) {
                // No copies are spared here, unlike in a rollback, since none of them is to go
                // back.
                plan.steps.push_back(done[i] ? RecoveryStep::Staging(records[i].path, {})
                                             : RecoveryStep::RemoveFolder(records[i].path));
            }
        }
        return plan;
    }
    plan.ending = RunEnding::Interrupted;
    PlanRollback(records, done, plan);
    return plan;
}

// Gives the lines in the order of their records. A LogLine carries its text in path and counts as
// it stands; a placed file counts only if it is flagged for the log and its Done was written, so
// one cut off midway is not listed.
std::vector<std::string> JournalLogLines(const std::vector<JournalRecord>& records) {
    const std::vector<bool> done = DoneIntents(records);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const JournalRecord& r = records[i];
        if (r.kind == JournalKind::LogLine ||
            (r.kind == JournalKind::FilePlaced && (r.flags & kPlacedLogged) && done[i])) {
            lines.push_back(r.path);
        }
    }
    return lines;
}

std::string JournalFileName(std::string_view destination) {
    while (destination.size() > 1 && destination.back() == '\\') {
        destination.remove_suffix(1);
    }
    // 64-bit FNV-1a: one file per folder without putting a path in a name.
    std::uint64_t hash = 14695981039346656037ull;
    // Taken as unsigned char so that bytes above 0x7F, as in Cyrillic names, are not sign-extended
    // into the hash's upper bits.
    for (const unsigned char c : UpperText(destination)) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string name(16, '0');
    // Fills the digits from the right and always all sixteen, so a small hash keeps its leading
    // zeros and each name has the same length.
    for (int i = 15; i >= 0; --i, hash >>= 4) {
        name[static_cast<std::size_t>(i)] = kDigits[hash & 15];
    }
    return name + ".zjr";
}

}  // namespace zirk
