/*
 * Builds and tests web addresses as plain text, without network access or kept state.
 * webFaxServiceAddress joins the raw values with hashcodeText, hashes them, and then writes the
 * same values through percentEncode into the query. maskedAddress turns such an address into its
 * log form, accountPageAddress builds the unsigned links, and isWebLoginSuccess compares an
 * address with the configured one.
 */
#include "client/shell/session/WebLinks.h"

#include <strings.h>

#include <cstdio>

#include "foundation/core/Md5.h"

namespace session {

std::string percentEncode(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // The unsigned type keeps bytes from 0x80 up positive, so the shift gives a valid index: 0xD6
    // takes kHex[13] and kHex[6] and becomes "%D6".
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string hashcodeText(std::string_view netFaxNo, std::string_view phone, long timestamp,
                         std::string_view suffix) {
    return std::string(netFaxNo) + std::string(phone) + std::to_string(timestamp) +
           std::string(suffix);
}

SignedAddress webFaxServiceAddress(std::string_view serviceUrl, std::string_view netFaxNo,
                                   std::string_view phone, long timestamp,
                                   std::string_view suffix) {
    SignedAddress signedAddress;
    // The suffix enters only the hash and not the address. The same timestamp must go into both,
    // or the hashcode would not belong to the address.
    signedAddress.hashcode = md5Hex(hashcodeText(netFaxNo, phone, timestamp, suffix));
    signedAddress.address = std::string(serviceUrl) + "?netfaxno=" + percentEncode(netFaxNo) +
                            "&phone=" + percentEncode(phone) +
                            "&timestamp=" + std::to_string(timestamp) +
                            "&hashcode=" + signedAddress.hashcode;
    return signedAddress;
}

// Copies the text in pieces. For "a?hashcode=12ab&x=1" the key is found at 2, "a?hashcode=" and
// "***" are written, and the copy goes on at the "&", giving "a?hashcode=***&x=1".
std::string maskedAddress(std::string_view address) {
    static constexpr std::string_view kKey = "hashcode=";
    std::string out;
    size_t pos = 0;
    while (pos < address.size()) {
        const size_t found = address.find(kKey, pos);
        if (found == std::string_view::npos) {
            out.append(address.substr(pos));
            break;
        }
        out.append(address.substr(pos, found + kKey.size() - pos));
        out += "***";
        const size_t end = address.find('&', found);
        // Stops on the "&" rather than after it, so the next piece copies the separator. A value
        // with no "&" behind it runs to the end.
        pos = end == std::string_view::npos ? address.size() : end;
    }
    return out;
}

// The page address is copied unencoded and must not hold a query yet, since the "?" is added here.
std::string accountPageAddress(std::string_view pageUrl, std::string_view userId,
                               std::string_view userFlag) {
    return std::string(pageUrl) + "?userid=" + percentEncode(userId) +
           "&userflag=" + percentEncode(userFlag);
}

bool isWebLoginSuccess(std::string_view configured, std::string_view address) {
    // The length test also keeps the comparison inside address, whose view need not end with a
    // zero byte.
    if (configured.empty() || address.size() < configured.size())
        return false;
    return ::strncasecmp(configured.data(), address.data(), configured.size()) == 0;
}

}  // namespace session
