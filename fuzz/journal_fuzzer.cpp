// Any bytes as an installation journal left by a crash: the reader keeps a
// prefix that re-encodes to exactly the bytes it trusted, and the plan made
// from it names no path the records do not name. The same bytes are also
// cut into record bodies and framed with their right CRCs, so that the
// checks behind the CRC are reached too.
#include "core/install_journal.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

void PutU32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

// Each body is preceded by its size in one byte.
std::string FramedBodies(std::string_view input) {
    std::string journal(zirk::kJournalMark, 8);
    PutU32(journal, zirk::kJournalVersion);
    while (!input.empty()) {
        const std::size_t size =
            std::min<std::size_t>(static_cast<unsigned char>(input[0]), input.size() - 1);
        std::string frame;
        PutU32(frame, static_cast<std::uint32_t>(size));
        frame += input.substr(1, size);
        const auto crc = static_cast<std::uint32_t>(crc32(
            0, reinterpret_cast<const Bytef*>(frame.data()), static_cast<uInt>(frame.size())));
        journal += frame.substr(0, 4);
        PutU32(journal, crc);
        journal += frame.substr(4);
        input.remove_prefix(1 + size);
    }
    return journal;
}

void CheckJournal(std::string_view bytes) {
    const zirk::JournalContents read = zirk::ReadJournal(bytes);
    Check(read.trustedSize <= bytes.size());
    Check((read.tail == zirk::JournalTail::Clean) ==
          (read.trustedSize == bytes.size() && read.trustedSize >= zirk::kJournalHeaderSize));

    if (!read.records.empty()) {
        zirk::JournalEncoder encoder;
        std::string again = encoder.Start(read.records.front().path);
        for (std::size_t i = 1; i < read.records.size(); ++i) {
            again += encoder.Append(read.records[i]).bytes;
        }
        Check(again == bytes.substr(0, read.trustedSize));
        // What recovery appends after the trusted records reads back whole.
        const zirk::JournalContents ended = zirk::ReadJournal(
            again +
            zirk::JournalEncoder::After(read.records).Append(zirk::JournalRecord::End()).bytes);
        Check(ended.tail == zirk::JournalTail::Clean &&
              ended.records.size() == read.records.size() + 1);
    }

    std::set<std::string> named;
    for (const zirk::JournalRecord& r : read.records) {
        named.insert(r.path);
        named.insert(r.kept);
    }
    const zirk::RecoveryPlan plan = zirk::PlanRecovery(read.records);
    for (const zirk::RecoveryStep& step : plan.steps) {
        Check(named.count(step.path) && named.count(step.kept));
        Check(std::all_of(step.spared.begin(), step.spared.end(),
                          [&](const std::string& path) { return named.count(path) != 0; }));
    }
    Check(plan.ending != zirk::RunEnding::NoRun || plan.steps.empty());
    for (const std::string& line : zirk::JournalLogLines(read.records)) {
        Check(named.count(line) != 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckJournal(bytes);
    CheckJournal(FramedBodies(bytes));
    return 0;
}
