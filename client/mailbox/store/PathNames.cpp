// Names inside the system's paths.
#include "client/mailbox/store/PathNames.h"

#include "platform/win32/Gbk.h"

namespace pathnames {

std::vector<std::string_view> parts(std::string_view path) {
    std::vector<std::string_view> found;
    size_t start = 0;
    // Runs one step past the end so the last part is pushed as well; an empty path therefore gives
    // one empty part.
    for (size_t i = 0; i <= path.size(); ++i) {
        // The second byte of a GBK character can equal the backslash (0x5C), so both bytes are
        // stepped over together.
        if (i < path.size() && vplat::isGbkLeadByte(static_cast<unsigned char>(path[i])) &&
            i + 1 < path.size()) {
            ++i;
            continue;
        }
        if (i == path.size() || path[i] == '\\' || path[i] == '/') {
            found.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return found;
}

std::string lastName(std::string_view path) {
    // back() needs no check because parts() returns at least one item; "a\" gives an empty name.
    return std::string(parts(path).back());
}

bool isBareName(std::string_view name) {
    const auto found = parts(name);
    return found.size() == 1 && !name.empty() && name != "." && name != ".." &&
           name.find(':') == std::string_view::npos;
}

}  // namespace pathnames
