/*
 * Prepares text and numbers for the sender: recipient lists, file names, upload progress and the
 * system's name. The functions keep no state and can be called in any order; addAreaPrefix builds
 * on splitRecipients.
 */
#include "client/mailbox/transfer/SendFaxText.h"

#include "client/shell/session/DownloadFiles.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/Version.h"

namespace transfer {

namespace {
constexpr size_t kMaxItemBytes = 255;
}

std::vector<std::string> splitRecipients(std::string_view text, size_t maxItems) {
    std::vector<std::string> items;
    size_t start = 0;
    // Empty items between commas are kept, but a trailing comma adds none: "a,,b," gives "a", ""
    // and "b". A maxItems of 0 means no limit.
    while (start < text.size() && (maxItems == 0 || items.size() < maxItems)) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos)
            comma = text.size();
        const std::string_view item = text.substr(start, comma - start);
        items.emplace_back(item.substr(0, vplat::gbkSafeCut(item, kMaxItemBytes)));
        start = comma + 1;
    }
    return items;
}

// Items that start with 0 stay as they are, and a comma follows each item, the last included:
// "123,0456" becomes "0898123,0456,".
std::string addAreaPrefix(std::string_view recipients) {
    std::string out;
    for (const std::string& item : splitRecipients(recipients)) {
        if (item.empty() || item[0] != '0')
            out += "0898";
        out += item;
        out += ',';
    }
    return out;
}

std::string bareFileName(std::string_view path) {
    std::string name;
    session::bareFileName(path, &name);
    return name;
}

int uploadPercent(long offset, long length) {
    if (length == 0)
        return -1;
    // Divided as floats, since integer division would give 0 until the end; the result is
    // truncated, so 1 of 3 gives 33.
    const float part = static_cast<float>(offset) / static_cast<float>(length);
    return static_cast<int>(part * 100.0f);
}

std::string systemName() {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info))
        return "unknown";
    if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
        return "win9x";
    if (info.dwPlatformId == VER_PLATFORM_WIN32_NT)
        return info.dwMajorVersion >= 5 ? "win2000_xp_2003" : "winnt4.0";
    return "unknown";
}

}  // namespace transfer
