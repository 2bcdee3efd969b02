#include "core/zip_crypto.h"

#include <array>

namespace zirk {
namespace {

// CRC-32 table of the cipher (the ZIP polynomial, reflected).
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

struct Keys {
    std::uint32_t k0;
    std::uint32_t k1;
    std::uint32_t k2;

    void Update(unsigned char plain) {
        k0 = kCrcTable[(k0 ^ plain) & 0xFF] ^ (k0 >> 8);
        k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
        k2 = kCrcTable[(k2 ^ (k1 >> 24)) & 0xFF] ^ (k2 >> 8);
    }

    // Only the low 16 bits of key 2 count (bits 8..15 of a product depend on
    // nothing above bit 15 of its factors), so no mask is needed.
    unsigned char Stream() const {
        const std::uint32_t t = k2 | 2;
        return static_cast<unsigned char>((t * (t ^ 1)) >> 8);
    }
};

}  // namespace

ZipDecryptor::ZipDecryptor(std::string_view password) {
    Keys keys{0x12345678u, 0x23456789u, 0x34567890u};
    for (char c : password)
        keys.Update(static_cast<unsigned char>(c));
    key0_ = keys.k0;
    key1_ = keys.k1;
    key2_ = keys.k2;
}

void ZipDecryptor::Decrypt(unsigned char* data, std::size_t size) {
    // The keys live in registers for the whole buffer: the loop is one serial
    // chain per byte, so nothing else may sit in it.
    Keys keys{key0_, key1_, key2_};
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char plain = data[i] ^ keys.Stream();
        data[i] = plain;
        keys.Update(plain);
    }
    key0_ = keys.k0;
    key1_ = keys.k1;
    key2_ = keys.k2;
}

}  // namespace zirk
