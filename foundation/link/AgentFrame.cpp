/*
 * Lays out one outgoing frame in a buffer the caller owns. Both builders pick the kind and body
 * offset, then share one writer that sizes the frame, zeroes around the body, fills the header and
 * copies the body last. No state is kept between calls.
 */
#include "foundation/link/AgentFrame.h"

#include <cstring>

int AgentFrame::blockCount(int bodyLen) {
    if (bodyLen < 0)
        bodyLen = 0;
    if (bodyLen > kMaxBody)
        bodyLen = kMaxBody;
    // The header and the one zero byte fill exactly one block, so the body adds its own blocks,
    // rounded up: 0 bytes give 1, 1 to 16 give 2, 17 give 3.
    return bodyLen % kBlockSize == 0 ? bodyLen / kBlockSize + 1 : bodyLen / kBlockSize + 2;
}

int AgentFrame::write(uint8_t* out, uint8_t kind, uint16_t session, uint16_t session2, uint8_t type,
                      uint8_t subtype, uint8_t retCode, int bodyOffset, const void* body,
                      int bodyLen) {
    if (!body || bodyLen < 0)
        bodyLen = 0;
    // The body and one zero byte must fit in whole blocks of at most 255.
    const int room = kMaxBytes - bodyOffset - 1;
    if (bodyLen > room)
        bodyLen = room;
    // Rounds up with the zero byte counted: a kind 2 body of 1 byte gives (14 + 1 + 16) / 16 = 1
    // block, one of 2 bytes gives 2.
    const int blocks = (bodyOffset + bodyLen + 1 + kBlockSize - 1) / kBlockSize;
    const int length = blocks * kBlockSize;
    // Zeroed around the body, which may already stand in place.
    std::memset(out, 0, static_cast<size_t>(bodyOffset));
    std::memset(out + bodyOffset + bodyLen, 0, static_cast<size_t>(length - bodyOffset - bodyLen));
    out[kOffBlocks] = static_cast<uint8_t>(blocks);
    out[kOffKind] = kind;
    writeU16(out + kOffSession, session);
    writeU16(out + kOffSession2, session2);
    out[kOffType] = type;
    out[kOffSubtype] = subtype;
    // With the body at offset 14 this byte is the body's first, and writing it would spoil a body
    // already in place.
    if (bodyOffset > kOffRetCode)
        out[kOffRetCode] = retCode;
    if (bodyLen > 0 && body != out + bodyOffset)
        std::memcpy(out + bodyOffset, body, static_cast<size_t>(bodyLen));
    return length;
}

int AgentFrame::build(uint8_t* out, uint16_t session, uint16_t session2, uint8_t type,
                      uint8_t subtype, uint8_t retCode, const void* body, int bodyLen) {
    if (bodyLen > kMaxBody)
        bodyLen = kMaxBody;
    return write(out, KindCommand, session, session2, type, subtype, retCode, kHeaderSize, body,
                 bodyLen);
}

int AgentFrame::buildEvent(uint8_t* out, uint16_t session, uint8_t type, const void* body,
                           int bodyLen) {
    return write(out, KindEvent, session, session, type, 0, 0, kEventTextOffset, body, bodyLen);
}
