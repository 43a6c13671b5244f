/*
 * Builds and parses one chunk at a time in fixed buffers. setTag and setPayload fill the fields
 * that writeChunk sends, header first; readChunk fills the same fields, which the getters then
 * read. attach must come before either direction.
 */
#include "presets/storage/BankChunk.h"

#include "presets/files/CCPFileIO.h"
#include "presets/files/DecimalText.h"

#include <cstring>

namespace tarn {

BankChunk::BankChunk() = default;

int BankChunk::attach(CCPFileIO* file)
{
    if (file == nullptr)
        return kNoFile;
    io = file;
    // The layer stays attached even when it is not open, so a caller that gets kNotOpen still has
    // it attached.
    return io->getState() == CCPFileIO::kStateOpen ? kOk : kNotOpen;
}

int BankChunk::setTag(const char* text)
{
    if (text == nullptr)
        return kNoFile;
    // A tag shorter than four bytes is padded with zeros; longer text is cut at four.
    std::memset(tag, 0, sizeof(tag));
    for (int i = 0; i < 4 && text[i] != '\0'; ++i)
        tag[i] = static_cast<uint8_t>(text[i]);
    return kOk;
}

int BankChunk::setPayload(const void* data, uint16_t payloadLength)
{
    if (data == nullptr)
        return kNoFile;
    if (payloadLength > kMaxPayload)
        return kPayloadTooLong;
    std::memmove(payload, data, payloadLength);
    length = payloadLength;
    return kOk;
}

int BankChunk::setCountPayload(int32_t count)
{
    char text[16];
    const int n = DecimalText::formatCount(count, text);
    return setPayload(text, static_cast<uint16_t>(n));
}

int BankChunk::writeChunk()
{
    if (io == nullptr)
        return kNoFile;
    std::memcpy(scratch, tag, 4);
    // The length goes high byte first: 300 gives the bytes 0x01 and 0x2C.
    scratch[4] = static_cast<uint8_t>(length >> 8);
    scratch[5] = static_cast<uint8_t>(length & 0xFF);
    // write reports a status, where nonzero means failure, unlike read, which returns the count it
    // got.
    if (io->write(scratch, 1, 4) != 0)
        return kWriteFailed;
    if (io->write(scratch + 4, 1, 2) != 0)
        return kWriteFailed;
    if (length > 0 && io->write(payload, 1, length) != 0)
        return kWriteFailed;
    return kOk;
}

int BankChunk::readChunk(const char* expectedTag)
{
    if (io == nullptr || expectedTag == nullptr)
        return kNoFile;
    if (io->read(scratch, 1, 4) != 4)
        return kShortRead;
    std::memcpy(tag, scratch, 4);
    uint8_t expected[4]{};
    for (int i = 0; i < 4 && expectedTag[i] != '\0'; ++i)
        expected[i] = static_cast<uint8_t>(expectedTag[i]);
    // A tag mismatch is not an error: the chunk is still read, and the caller checks isTagMatched.
    tagMatched = std::memcmp(tag, expected, 4) == 0;
    if (io->read(scratch + 4, 1, 2) != 2)
        return kShortRead;
    const uint16_t announced = static_cast<uint16_t>((scratch[4] << 8) | scratch[5]);
    // A length above 512 would not fit the payload buffer, so it is reported as a short read, and
    // length keeps its old value.
    if (announced > kMaxPayload)
        return kShortRead;
    length = announced;
    if (length > 0 && io->read(payload, 1, length) != length)
    {
        // Length is zeroed so the getters never expose a partly read payload.
        length = 0;
        return kShortRead;
    }
    return kOk;
}

int BankChunk::getPayloadText(char* buffer) const
{
    if (buffer == nullptr)
        return kNoFile;
    std::memcpy(buffer, payload, length);
    buffer[length] = '\0';
    return kOk;
}

int BankChunk::getPayloadInt(int32_t* target)
{
    if (target == nullptr)
        return kNoFile;
    // payload has one byte beyond kMaxPayload, so this terminator fits even at 512, and the parser
    // sees a terminated string.
    payload[length] = 0;
    int32_t value = 0;
    if (DecimalText::parseInt(reinterpret_cast<const char*>(payload), length, value))
        *target = value;
    return kOk;
}

void BankChunk::flush()
{
    if (io != nullptr)
        io->flush();
}

} // namespace tarn
