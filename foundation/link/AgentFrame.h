// The unit on the server link: a whole number of 16-byte blocks, a 15-byte
// header and a body. The first byte is the block count, so a frame is at most
// 255 blocks. Client frames go out behind the two bytes "BF"; server frames
// carry no marker.
#pragma once

#include <cstdint>

class AgentFrame {
  public:
    static constexpr int kBlockSize = 16;
    static constexpr int kHeaderSize = 15;       // a kind 1 body starts here
    static constexpr int kEventTextOffset = 14;  // a kind 2 body starts here
    static constexpr int kMaxBlocks = 255;
    static constexpr int kMaxBytes = kMaxBlocks * kBlockSize;
    static constexpr int kMaxBody = 4064;  // the longest body that leaves a padding byte
    static constexpr char kMarker[2] = {'B', 'F'};

    // Byte offsets of the header fields.
    static constexpr int kOffBlocks = 0;
    static constexpr int kOffKind = 1;
    static constexpr int kOffSession = 8;
    static constexpr int kOffSession2 = 10;
    static constexpr int kOffType = 12;
    static constexpr int kOffSubtype = 13;
    static constexpr int kOffRetCode = 14;

    enum Kind : uint8_t { KindCommand = 1, KindEvent = 2 };
    enum Type : uint8_t {
        TypeCommand = 1,
        TypeAnswer = 2,
        TypeTransfer3 = 3,
        TypeTransfer4 = 4,
        TypeSession = 5,
        TypeFile = 6,
    };
    enum SessionSubtype : uint8_t { SessionOffer = 1, SessionClose = 2, SessionReply = 5 };
    enum FileSubtype : uint8_t {
        FileUpload = 1,
        FileUploadReturn = 2,
        FileDownload = 3,
        FileDownloadReturn = 4,
    };

    // Blocks of a kind 1 frame whose body is bodyLen bytes (cut at kMaxBody):
    // there is always at least one zero byte after the body.
    static int blockCount(int bodyLen);

    // Writes a whole kind 1 frame into out (kMaxBytes of room): header, the
    // body cut at kMaxBody, zero padding. Returns the frame's length, N * 16.
    // The body may already stand at its place in out (body == out + 15): it
    // is then left where it is.
    static int build(uint8_t* out, uint16_t session, uint16_t session2, uint8_t type,
                     uint8_t subtype, uint8_t retCode, const void* body, int bodyLen);
    // The same for a kind 2 frame, whose body starts at offset 14.
    static int buildEvent(uint8_t* out, uint16_t session, uint8_t type, const void* body,
                          int bodyLen);

    // Readers of a received frame (at least 16 bytes of room).
    static int blocks(const uint8_t* f) { return f[kOffBlocks]; }
    static int kind(const uint8_t* f) { return f[kOffKind]; }
    static int type(const uint8_t* f) { return f[kOffType]; }
    static int subtype(const uint8_t* f) { return f[kOffSubtype]; }
    static int retCode(const uint8_t* f) { return f[kOffRetCode]; }
    static uint16_t session(const uint8_t* f) { return readU16(f + kOffSession); }
    static uint16_t session2(const uint8_t* f) { return readU16(f + kOffSession2); }

    static uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
    static void writeU16(uint8_t* p, uint16_t v) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
    }
    static int32_t readI32(const uint8_t* p) {
        return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                    static_cast<uint32_t>(p[2]) << 16 |
                                    static_cast<uint32_t>(p[3]) << 24);
    }
    static void writeI32(uint8_t* p, int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        p[0] = static_cast<uint8_t>(u);
        p[1] = static_cast<uint8_t>(u >> 8);
        p[2] = static_cast<uint8_t>(u >> 16);
        p[3] = static_cast<uint8_t>(u >> 24);
    }

  private:
    static int write(uint8_t* out, uint8_t kind, uint16_t session, uint16_t session2, uint8_t type,
                     uint8_t subtype, uint8_t retCode, int bodyOffset, const void* body,
                     int bodyLen);
};
