// Traditional PKWARE encryption of the ZIP format, decrypting side: a stream
// cipher of three 32-bit keys, initialised from the password and advanced by
// every plain byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zirk {

// Every encrypted entry's data begin with this many header bytes; the last
// one, once decrypted, is the check byte that tells a wrong password.
inline constexpr std::size_t kZipCryptHeaderSize = 12;

class ZipDecryptor {
public:
    explicit ZipDecryptor(std::string_view password);

    // Decrypts in place. Calls continue one stream: the keys carry over.
    void Decrypt(unsigned char* data, std::size_t size);

private:
    std::uint32_t key0_;
    std::uint32_t key1_;
    std::uint32_t key2_;
};

}  // namespace zirk
