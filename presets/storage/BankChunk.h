#pragma once

#include <cstdint>

namespace tarn {

class CCPFileIO;

// Reader and writer of the tagged chunk stream of bank files and of the name
// index: each chunk is a four-byte tag, a 16-bit big-endian payload length
// (0..512) and the payload. One chunk at a time through an attached file
// layer. Used by one thread at a time; no allocation per chunk.
class BankChunk
{
public:
    static constexpr int kOk = 0;
    static constexpr int kNoFile = -1;
    static constexpr int kShortRead = -2;
    static constexpr int kWriteFailed = -3;
    static constexpr int kCountOutOfRange = -5;
    static constexpr int kPayloadTooLong = -6;
    static constexpr int kNotOpen = -8;

    static constexpr int kMaxPayload = 512;

    BankChunk();
    BankChunk(const BankChunk&) = delete;
    BankChunk& operator=(const BankChunk&) = delete;

    int attach(CCPFileIO* file);
    // Forgets the attached file layer.
    void detach() { io = nullptr; }
    int setTag(const char* text);
    int setPayload(const void* data, uint16_t payloadLength);
    // Sets a count payload printed with at least two digits.
    int setCountPayload(int32_t count);
    int writeChunk();
    int readChunk(const char* expectedTag);
    bool isTagMatched() const { return tagMatched; }
    // Copies the payload and a terminating zero; `buffer` holds length + 1
    // bytes (kMaxPayload + 1 always suffices).
    int getPayloadText(char* buffer) const;
    // Reads a decimal integer from the payload; `target` keeps its value when
    // there is no number or it does not fit in 32 bits.
    int getPayloadInt(int32_t* target);
    uint16_t getLength() const { return length; }
    const uint8_t* getPayload() const { return payload; }
    void flush();

private:
    uint8_t tag[4]{};
    uint16_t length = 0;
    uint8_t scratch[kMaxPayload]{};
    CCPFileIO* io = nullptr;
    bool tagMatched = false;
    uint8_t payload[kMaxPayload + 1]{};
};

} // namespace tarn
