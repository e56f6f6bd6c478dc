// Name look-up for the fax server's host.
#pragma once

namespace session {

// The first IPv4 address of host as "%d.%d.%d.%d", or host itself when the
// look-up fails (cut at 1023 bytes, never inside a double-byte character).
// The text is the calling thread's, valid until its next call. Any thread.
const char* resolveHostText(const char* host);

}  // namespace session
