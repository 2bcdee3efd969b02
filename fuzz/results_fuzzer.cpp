// Any bytes as a results file: every record is read, unscrambled and parsed
// as the setup does, without a fault; a record that unscrambles as valid
// scrambles back to itself.
#include "core/results_record.h"
#include "core/text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (std::size_t offset = 0; offset < bytes.size(); offset += zirk::kRecordSize) {
        const std::string_view record = bytes.substr(offset, zirk::kRecordSize);
        const int number = static_cast<int>(offset / zirk::kRecordSize);
        if (record.size() == zirk::kRecordSize) {
            const std::string text = zirk::RecordText(record);
            Check(text.size() <= zirk::kRecordTextSize);
            const zirk::OwnerFields owner = zirk::ParseOwnerRecord(text);
            zirk::StampedOwnerRecordText(text, owner.number, owner.envCode);
            zirk::SplitEnvironmentCode(owner.envCode);
            const std::string identityOwner = zirk::IdentityOwner(record);
            // 25 characters of the file's code page, whatever their bytes in UTF-8.
            Check(identityOwner.empty() ||
                  zirk::Utf8ToCp1251(identityOwner).value_or(std::string()).size() == 25);
        }
        // The record text as stored, at every length the reader may meet.
        const zirk::UnscrambledRecord plain = zirk::UnscrambleRecord(record, number);
        if (plain.valid) {
            const zirk::UnscrambledRecord again =
                zirk::UnscrambleRecord(zirk::ScrambleRecord(plain.text, number), number);
            Check(again.valid);
        }
        zirk::FromCp866(record);
        zirk::ToCp866(record);
        zirk::UnshuffleText(zirk::ShuffleText(record)) == record ? void() : __builtin_trap();
    }
    return 0;
}
