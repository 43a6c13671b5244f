/*
 * Checks the chunk format that bank files are built from: a four-byte tag, a two-byte big-endian
 * length, then up to 512 payload bytes. The fixture either writes chunks through a CCPFileIO in a
 * temp data folder and returns the file's bytes, or writes given bytes and reopens them for
 * reading. Tests can therefore compare exact output or feed malformed streams to readChunk. A
 * BankChunk must be attached to an open file before it reads or writes.
 */
#include "presets/storage/BankChunk.h"
#include "presets/files/CCPFileIO.h"
#include "presets/files/StoragePaths.h"
#include "tests/support/library/TempDataFolder.h"

#include <cstring>
#include <gtest/gtest.h>

using tarn::BankChunk;
using tarn::CCPFileIO;
using tarn::StoragePaths;
using tarn::test::TempDataFolder;

namespace {

class ChunkStream : public ::testing::Test
{
protected:
    // Writes chunks through `write`, returns the file's bytes.
    template <typename Fn>
    std::string writeStream(Fn write)
    {
        // Each call makes its own file object, and the chunk is attached only after the open. The
        // file is closed before it is read back, so everything the chunk wrote is included.
        auto io = CCPFileIO::createFileIO(&paths);
        EXPECT_EQ(io->open("stream.bin", "wb"), 0);
        BankChunk chunk;
        EXPECT_EQ(chunk.attach(io.get()), 0);
        write(chunk);
        EXPECT_EQ(io->close(), 0);
        return data.readFile("stream.bin");
    }

    // Returns the open reader, not a chunk. The caller attaches its own BankChunk, and the
    // unique_ptr keeps the file alive while that chunk reads from it.
    std::unique_ptr<CCPFileIO> openBytes(const std::string& bytes)
    {
        data.writeFile("stream.bin", bytes);
        auto io = CCPFileIO::createFileIO(&paths);
        EXPECT_EQ(io->open("stream.bin", "rb"), 0);
        return io;
    }

    TempDataFolder data;
    StoragePaths paths = TempDataFolder::libraryPaths();
};

} // namespace

TEST_F(ChunkStream, WritesTheDocumentedBytes)
{
    const std::string bytes = writeStream([](BankChunk& c) {
        c.setTag("NBSB");
        // A count payload is written as text: 3 becomes the two bytes "03".
        c.setCountPayload(3);
        EXPECT_EQ(c.writeChunk(), 0);
        // The tag given here has five characters, but the expected bytes show that only "PRST"
        // reaches the file.
        c.setTag("PRST ");
        c.setPayload("Brass", 5);
        EXPECT_EQ(c.writeChunk(), 0);
        c.setTag("EMPT");
        // An empty payload still writes its six header bytes, with a length of zero.
        c.setPayload("", 0);
        EXPECT_EQ(c.writeChunk(), 0);
    });
    // The size is given explicitly because the bytes hold NULs. That is 8 for NBSB (6 header bytes
    // plus "03"), 11 for PRST (6 plus "Brass") and 6 for the empty EMPT chunk.
    EXPECT_EQ(bytes,
              std::string("NBSB\x00\x02"
                          "03"
                          "PRST\x00\x05"
                          "Brass"
                          "EMPT\x00\x00",
                          8 + 11 + 6));
}

TEST_F(ChunkStream, CountsPrintWithAtLeastTwoDigits)
{
    // The test expects the number padded to at least two digits with the sign in front. So -1
    // gives "-01", and 100 keeps its three digits.
    const std::pair<int, const char*> counts[] = {{0, "00"}, {5, "05"}, {42, "42"}, {100, "100"}, {-1, "-01"}};
    for (const auto& [count, text] : counts)
    {
        BankChunk chunk;
        chunk.setCountPayload(count);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk.getPayload()), chunk.getLength()), text);
    }
}

TEST_F(ChunkStream, RoundTripUpTo512Bytes)
{
    const std::string full(512, 'q');
    writeStream([&](BankChunk& c) {
        c.setTag("BANK");
        EXPECT_EQ(c.setPayload(full.data(), 512), 0);
        // A 513-byte payload is refused with kPayloadTooLong, and the length check after it shows
        // that the earlier 512-byte payload stays in place.
        EXPECT_EQ(c.setPayload(full.data(), 513), BankChunk::kPayloadTooLong);
        EXPECT_EQ(c.getLength(), 512);
        EXPECT_EQ(c.writeChunk(), 0);
        c.setTag("NBPR");
        c.setCountPayload(7);
        EXPECT_EQ(c.writeChunk(), 0);
    });
    auto io = openBytes(data.readFile("stream.bin"));
    BankChunk chunk;
    ASSERT_EQ(chunk.attach(io.get()), 0);
    // One byte more than the largest payload leaves room for the terminator that getPayloadText
    // writes after the text.
    char text[BankChunk::kMaxPayload + 1];
    // A fifth character in the expected tag does not stop the match against the stored "BANK".
    EXPECT_EQ(chunk.readChunk("BANK "), 0);
    EXPECT_TRUE(chunk.isTagMatched());
    chunk.getPayloadText(text);
    EXPECT_EQ(std::string(text), full);
    // A different tag is not a read error. readChunk still returns 0 and only isTagMatched reports
    // the mismatch, so callers must check it.
    EXPECT_EQ(chunk.readChunk("XXXX"), 0);
    EXPECT_FALSE(chunk.isTagMatched());
    int32_t count = -1;
    chunk.getPayloadInt(&count);
    EXPECT_EQ(count, 7);
    // With both chunks consumed, the next read finds no header and fails with kShortRead.
    EXPECT_EQ(chunk.readChunk("BANK"), BankChunk::kShortRead);
}

TEST_F(ChunkStream, BadLengthsAndCountsFailCleanly)
{
    struct Case
    {
        std::string bytes;
        int result;
    };
    // Lengths above 512 fail as short reads even when enough bytes follow: 0x0201 is 513 and
    // 0xFFFF is 65535. By contrast 0x0200 (512) with 512 bytes present reads fine. A stream that
    // ends inside a header or a payload fails the same way.
    const Case cases[] = {
        {std::string("BANK\x02\x01", 6) + std::string(600, 'a'), BankChunk::kShortRead}, // 513
        {std::string("BANK\xff\xff", 6) + std::string(600, 'a'), BankChunk::kShortRead},
        {std::string("BANK\x02\x00", 6) + std::string(512, 'a'), 0},
        {std::string("BANK\x00\x05"
                     "ab",
                     8),
         BankChunk::kShortRead},
        {"BANK\x00", BankChunk::kShortRead},
        {"BAN", BankChunk::kShortRead},
        {"", BankChunk::kShortRead},
    };
    for (const auto& c : cases)
    {
        auto io = openBytes(c.bytes);
        BankChunk chunk;
        chunk.attach(io.get());
        EXPECT_EQ(chunk.readChunk("BANK"), c.result) << c.bytes.size();
    }

    struct CountCase
    {
        const char* payload;
        int32_t expected;
    };
    // getPayloadInt returns 0 for every case here. A payload that does not parse, is empty, or
    // does not fit in int32_t (2147483648 is one above its maximum) leaves the value untouched,
    // which is why it starts at 99. A leading space is accepted.
    const CountCase counts[] = {
        {"00", 0},
        {"07", 7},
        {"-1", -1},
        {" 12", 12},
        {"abc", 99},
        {"99999999999999999999", 99},
        {"2147483648", 99},
        {"", 99},
    };
    for (const auto& c : counts)
    {
        BankChunk chunk;
        chunk.setPayload(c.payload, static_cast<uint16_t>(std::strlen(c.payload)));
        int32_t value = 99;
        EXPECT_EQ(chunk.getPayloadInt(&value), 0);
        EXPECT_EQ(value, c.expected) << c.payload;
    }
}

// Every prefix of a valid stream reads up to the cut and then fails with -2.
TEST_F(ChunkStream, TruncationAtEveryOffsetFails)
{
    const std::string full = writeStream([](BankChunk& c) {
        const char* tags[] = {"TARN", "BANK", "NBSB", "SBNK"};
        const char* payloads[] = {"0000", "Keys", "01", ""};
        for (int i = 0; i < 4; ++i)
        {
            c.setTag(tags[i]);
            c.setPayload(payloads[i], static_cast<uint16_t>(std::strlen(payloads[i])));
            c.writeChunk();
        }
    });
    // The four chunks take 10, 10, 8 and 6 bytes: six header bytes plus 4, 4, 2 and 0 payload
    // bytes, 34 in all.
    ASSERT_EQ(full.size(), 10u + 10u + 8u + 6u);
    for (std::size_t cut = 0; cut < full.size(); ++cut)
    {
        auto io = openBytes(full.substr(0, cut));
        BankChunk chunk;
        chunk.attach(io.get());
        int result = 0;
        int complete = 0;
        // The expected tag does not matter here, since a mismatch still reads successfully. The
        // loop counts whole chunks until a read fails.
        while ((result = chunk.readChunk("TARN")) == 0)
            ++complete;
        EXPECT_EQ(result, BankChunk::kShortRead) << cut;
        // Chunk ends fall at 10, 20, 28 and 34, and cut stays below 34, so at most three chunks
        // are whole. For cut 27, TARN and BANK are read, then NBSB needs 8 bytes but only 7
        // remain.
        const int expectedComplete = cut < 10 ? 0 : cut < 20 ? 1 : cut < 28 ? 2 : 3;
        EXPECT_EQ(complete, expectedComplete) << cut;
    }
}

TEST_F(ChunkStream, AttachNeedsAnOpenFile)
{
    BankChunk chunk;
    // With no file attached, reads and writes fail with kNoFile.
    EXPECT_EQ(chunk.attach(nullptr), BankChunk::kNoFile);
    EXPECT_EQ(chunk.writeChunk(), BankChunk::kNoFile);
    EXPECT_EQ(chunk.readChunk("BANK"), BankChunk::kNoFile);
    auto io = CCPFileIO::createFileIO(&paths);
    // A file object that exists but is not open, or that was closed after attaching, is refused
    // with kNotOpen.
    EXPECT_EQ(chunk.attach(io.get()), BankChunk::kNotOpen);
    ASSERT_EQ(io->open("x.bin", "wb"), 0);
    EXPECT_EQ(chunk.attach(io.get()), 0);
    io->close();
    EXPECT_EQ(chunk.attach(io.get()), BankChunk::kNotOpen);
    // Null arguments to setTag and setPayload also report kNoFile.
    EXPECT_EQ(chunk.setTag(nullptr), BankChunk::kNoFile);
    EXPECT_EQ(chunk.setPayload(nullptr, 0), BankChunk::kNoFile);
}
