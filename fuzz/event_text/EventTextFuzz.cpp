// Pair text, as the server sends it in every answer and event: parsed, read
// back by key, written again and parsed again to the same pairs.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/core/Event.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    MCP::Event event;
    event.parse(text.c_str());
    event.getString("command");
    event.getInt("taskid");
    event.getLong("length");
    const std::string written = event.toString();
    MCP::Event again;
    again.parse(written.c_str());
    if (written != again.toString())
        std::abort();  // a pair text we wrote must read back as written
    char small[17];
    event.serialize(small, sizeof small);
    return 0;
}
