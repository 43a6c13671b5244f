/*
 * Drives four parsers over arbitrary bytes. run() writes the input through the file layer, reopens
 * it for reading, hands the open file to the reader picked by the target, and closes it. What the
 * readers return is discarded, so a run fails only by crashing, aborting or tripping a sanitizer.
 * seeds() supplies hand-built well-formed inputs per target to mutate from.
 */
#include "tests/support/fuzz/FuzzTargets.h"

#include "presets/files/CCPFileIO.h"
#include "presets/files/StoragePaths.h"
#include "presets/library/Bank.h"
#include "presets/library/NameIndex.h"
#include "presets/storage/BankChunk.h"
#include "tests/support/library/ChunkBytes.h"

#include <cstdio>
#include <cstdlib>

namespace tarn::test {

namespace {
// Every run overwrites this one file name in the data folder.
const char* const kFuzzInputFile = "fuzz-input.bin";

StoragePaths fuzzPaths()
{
    StoragePaths paths("Tarn V2", "TARN");
    paths.setBankFileType(".tarnbank");
    return paths;
}
} // namespace

void FuzzTargets::run(Target target, const uint8_t* data, std::size_t size)
{
    // Built on the first call and reused by all later runs.
    static const StoragePaths paths = fuzzPaths();
    auto io = writeAndReopen(paths, kFuzzInputFile, "rb", data, size);

    switch (target)
    {
    case tokenReader:
    {
        char token[512];
        float f = 0.0f;
        int32_t n = 0;
        // Makes at most size + 2 read attempts, rotating token, float and integer-line reads, so
        // the loop ends even if a reader never advances. It stops early only when a read fails at
        // end of file. An empty input gets at most 2 attempts.
        for (std::size_t i = 0; i <= size + 1; ++i)
        {
            const int which = static_cast<int>(i % 3);
            int r = which == 0   ? io->readToken(token, sizeof(token))
                    : which == 1 ? io->readFloatToken(&f)
                                 : io->readIntLine(&n);
            if (r != 0 && io->isAtEnd())
                break;
        }
        break;
    }
    case chunkStream:
    {
        BankChunk c;
        c.attach(io.get());
        // Room for the largest payload plus a terminator.
        char text[BankChunk::kMaxPayload + 1];
        int32_t n = 0;
        // Loops as long as readChunk returns 0, pulling each payload both as text and as an
        // integer.
        while (c.readChunk("BANK") == 0)
        {
            c.getPayloadText(text);
            c.getPayloadInt(&n);
        }
        break;
    }
    case bankFile:
    {
        Bank bank(&paths);
        bank.readBankFile(io.get());
        break;
    }
    case nameIndex:
    {
        NameIndex index(paths);
        std::vector<std::unique_ptr<Bank>> banks;
        char value[4];
        index.readIndexStream(*io, banks, value);
        break;
    }
    }
    io->close();
}

std::unique_ptr<CCPFileIO> FuzzTargets::writeAndReopen(const StoragePaths& paths, const char* fileName,
                                                       const char* readMode, const uint8_t* data, std::size_t size)
{
    {
        auto out = CCPFileIO::createFileIO(&paths);
        // Any file-layer failure aborts, so a broken data folder shows as a crash rather than as a
        // run that tested nothing.
        if (out->open(fileName, "wb") != 0)
            std::abort();
        out->write(data, 1, size);
        if (out->close() != 0)
            std::abort();
    }
    auto in = CCPFileIO::createFileIO(&paths);
    if (in->open(fileName, readMode) != 0)
        std::abort();
    return in;
}

std::vector<std::string> FuzzTargets::seeds(Target target)
{
    switch (target)
    {
    case tokenReader:
        // The second seed is given an explicit length of 6, so its embedded NUL byte and the 'x'
        // after it are kept.
        return {"Nom Solo\nLEVEL_OSC1 8.000000e-01\r\n@ATTR mood=dark\n", std::string("Lead\0x", 6), "12\n-3\n0.5"};
    case chunkStream: return {chunk("NBSB", "03") + chunk("PRST", "Brass") + chunk("EMPT", "")};
    case bankFile:
        return {chunk("TARN", "0000") + chunk("BANK", "Keys") + chunk("NBSB", "01") + chunk("SBNK", "Leads")
                + chunk("NBPR", "01") + chunk("PRST", "Solo") + chunk("NBPA", "01") + chunk("PARA", "LEVEL_OSC1")
                + chunk("PARV", "8.000000e-01")};
    case nameIndex:
        return {chunk("TARN", "0000") + chunk("NBBK", "01") + chunk("BANK", "Keys") + chunk("TYPE", "USER")
                + chunk("NBSB", "01") + chunk("SBNK", "Leads") + chunk("NBPR", "01") + chunk("PRST", "Solo")};
    }
    // Reached only for a value outside the enum, which gets no seeds.
    return {};
}

} // namespace tarn::test
