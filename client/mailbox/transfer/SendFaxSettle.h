// Faxes whose "sendfax" went out without an answer wait in the outbox with
// SendPending="1". The server's send result for such a fax (matched by its
// "createtime", the fax's CreateTime) moves it into the sent folder as the
// sender's own move does. The account store tells us of every send result.
#pragma once

#include <mutex>

namespace MCP {
class Event;
}

namespace transfer {

// Serves only the moves into the sent folder (sender and settling), so one
// fax is never moved twice.
std::mutex& sentMoveLock();

// 1 when the result named a waiting outbox fax and it was moved; 0 when it
// named none (nothing changes) or the move failed (the fax stays, marked).
// Any thread; the caller holds neither the store's lock nor sentMoveLock.
int settlePendingSend(MCP::Event* result);

}  // namespace transfer
