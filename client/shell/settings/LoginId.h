// The login id (the account's FaxUser) and the fields of the User page it is
// split into and composed from, by edition:
//   characters 1-4   the area number, four digits with leading zeros;
//   characters 5-14  ten digits: the enterprise number, 0 or the area number
//                    again, by the form;
//   from 15          the user text, in the "@" forms followed by "@" and the
//                    enterprise text.
#pragma once

#include <string>

namespace settings {

struct LoginIdFields {
    std::string area;
    std::string enterprise;
    std::string user;
};

// A stored id shorter than 14 characters gives what its characters hold:
// missing parts are empty (an absent enterprise part reads as 0).
LoginIdFields splitLoginId(const std::string& id, const std::string& edition);

// The longest login id the store and the session read.
inline constexpr size_t kMaxLoginIdLength = 255;

// The id of the fields; externType is the extension mode. The enterprise
// number is read and written as 64 bits, so every ten-digit value keeps.
std::string composeLoginId(const std::string& edition, bool externType, const std::string& area,
                           const std::string& enterprise, const std::string& user);

}  // namespace settings
