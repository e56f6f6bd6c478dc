// The addresses of the main window's web links: the web fax service address
// signed with a hashcode, the account pages opened in the user's browser,
// and the test of the web login's success page.
//
// Outside values go into an address percent-encoded; the hashcode is taken
// over the raw values. A signed address is never logged as it is: its
// hashcode is masked.
#pragma once

#include <string>
#include <string_view>

namespace session {

// Every byte but the unreserved ones (letters, digits, "-._~") as "%XX".
std::string percentEncode(std::string_view text);

// "%s%s%ld%s" of the number, the phone, the time and the suffix.
std::string hashcodeText(std::string_view netFaxNo, std::string_view phone, long timestamp,
                         std::string_view suffix);

struct SignedAddress {
    std::string address;
    std::string hashcode;  // 32 lower-case hexadecimal characters
};

// "%s?netfaxno=%s&phone=%s&timestamp=%ld&hashcode=%s" of the service address,
// the encoded values, the time and the MD5 of hashcodeText.
SignedAddress webFaxServiceAddress(std::string_view serviceUrl, std::string_view netFaxNo,
                                   std::string_view phone, long timestamp, std::string_view suffix);

// The address with the value of each "hashcode=" replaced by "***", for the log.
std::string maskedAddress(std::string_view address);

// "%s?userid=%s&userflag=%s" of a page address and the encoded values.
std::string accountPageAddress(std::string_view pageUrl, std::string_view userId,
                               std::string_view userFlag);

// True when address starts with the configured success address (ignoring
// case); an empty configured address matches nothing.
bool isWebLoginSuccess(std::string_view configured, std::string_view address);

// The address with which the web login starts without loading a page.
constexpr const char* kWebLoginTestAddress = "about:velmora-test-login";

}  // namespace session
