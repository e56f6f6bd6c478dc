// MD5 (RFC 1321), for the integrity digests and the web-link hash codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct Md5Context {
    uint32_t state[4];
    uint64_t bitCount;
    unsigned char block[64];
};

void Md5Init(Md5Context* context);
void Md5Update(Md5Context* context, const void* bytes, size_t length);
// Writes the 16-byte digest; the context must be initialised again before reuse.
void Md5Final(Md5Context* context, unsigned char digest[16]);

// The digest as 32 lower-case hexadecimal characters and a terminating zero
// into out, which must hold 33 characters; false (out cleared when it has
// room for the zero) when outSize is smaller.
bool Md5HexOfBuffer(const void* bytes, size_t length, char* out, size_t outSize);

// The digest as 32 lower-case hexadecimal characters.
std::string md5Hex(std::string_view bytes);
