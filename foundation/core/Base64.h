// Base64 with the alphabet of RFC 4648 and "=" padding, for the passwords of
// the account file and the proxy's Basic authorisation.
//
// The buffer forms never write past outSize: when the result does not fit
// they write nothing (encodeBase64: an empty text) and say so.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Encodes with a carriage return and line feed after every full line of 76
// characters; no terminating zero. The characters written; 0 for a null or
// empty input; -1 when outSize is too small.
int Base64Encode(const void* bytes, size_t length, char* out, size_t outSize);

// Decodes, skipping every byte outside the alphabet ("=", line breaks, blanks,
// bytes from 0x80 up); a single leftover character is dropped. No terminating
// zero. The bytes written; 0 for a null input, null output or zero length;
// -1 when outSize is too small.
int Base64Decode(const char* text, size_t length, void* out, size_t outSize);

// Encodes without line breaks, followed by a terminating zero; a length below
// 1 gives the empty text. false (and an empty text where there is room) when
// the result and its zero do not fit.
bool encodeBase64(char* out, size_t outSize, const void* bytes, int length);

// The same codecs for new code.
std::string base64Encode(std::string_view bytes);       // no line breaks
std::string base64EncodeLines(std::string_view bytes);  // lines of 76 characters
std::string base64Decode(std::string_view text);
