// Reading the fields of ZIP records: little-endian integers and the
// (id, size, data) blocks of an extra field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zirk {

inline std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint32_t Le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline std::uint64_t Le64(const unsigned char* p) {
    return static_cast<std::uint64_t>(Le32(p)) | static_cast<std::uint64_t>(Le32(p + 4)) << 32;
}

struct ExtraBlock {
    std::uint16_t id;
    std::string_view data;
};

// The blocks of an extra field in stored order, for a range-for. The walk
// ends at the first block whose stated size runs past the field: what
// follows a damaged block cannot be trusted.
class ExtraBlocks {
public:
    explicit ExtraBlocks(std::string_view extra) : extra_(extra) {}

    class Iterator {
    public:
        Iterator(std::string_view extra, std::size_t pos) : extra_(extra), pos_(pos) { Settle(); }
        ExtraBlock operator*() const {
            return {Le16(Bytes() + pos_), extra_.substr(pos_ + 4, Size())};
        }
        Iterator& operator++() {
            pos_ += 4 + Size();
            Settle();
            return *this;
        }
        bool operator!=(const Iterator& other) const { return pos_ != other.pos_; }

    private:
        const unsigned char* Bytes() const {
            return reinterpret_cast<const unsigned char*>(extra_.data());
        }
        std::size_t Size() const { return Le16(Bytes() + pos_ + 2); }
        // Moves to the end when no whole block starts here.
        void Settle() {
            if (pos_ + 4 > extra_.size() || pos_ + 4 + Size() > extra_.size())
                pos_ = extra_.size();
        }

        std::string_view extra_;
        std::size_t pos_;
    };

    Iterator begin() const { return {extra_, 0}; }
    Iterator end() const { return {extra_, extra_.size()}; }

private:
    std::string_view extra_;
};

}  // namespace zirk
