/*
 * Runs SoundClip::Load over WAV files built in memory and checks what it keeps from a good file
 * and what it leaves behind after a bad one. Two tables hold most cases; each wraps its bytes in a
 * CountingFile and captures the log, so the clip, the error line, the closes and the reference
 * count are checked together. A load walks the chunks of the file, and the last format and the
 * last data chunk decide the result. The other tests cover how samples are read, files without a
 * known size, loading from a disk path, and using one clip for several loads.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <unistd.h>
#include "AssetFixtures.h"
#include "assets/SoundClip.h"

using namespace fixtures;

namespace {

// An accepted file and what the clip must hold after loading it.
struct Loads {
    const char* label;
    Bytes file;
    uint32_t length;
    unsigned char firstSample;
    WaveFormat format;  // extra-size is never taken from the file
};

// One channel of 8 bits takes 1 byte per sample, so the bytes per second equal the rate, 11025.
// The stereo row below shows the general rule: 2 channels x 2 bytes = 4 per frame, and 44100 x 4 =
// 176400.
const WaveFormat kMono8 = {1, 1, 11025, 11025, 1, 8, 0};

TEST(SoundClip, LoadsWhatItAccepts) {
    // RIFF chunks start at even offsets, so a chunk of odd size is followed by a pad byte that its
    // size does not count. The odd rows put such a chunk before another one: a walk that forgot
    // the pad byte would read the next chunk's tag one byte early and lose it.
    const Loads cases[] = {
        {"shipped shape, odd data and its pad byte, LIST after", ShippedWave(11985), 11985, 100, kMono8},
        {"even data", ShippedWave(21502), 21502, 100, kMono8},
        {"odd LIST before data", Wave({PcmFormat(), ListChunk(3), Chunk("data", SampleBytes(4))}), 4, 100, kMono8},
        {"odd unknown chunk before fmt", Wave({Chunk("junk", Bytes(1, 9)), PcmFormat(), Chunk("data", SampleBytes(2))}),
         2, 100, kMono8},
        {"18-byte fmt", Wave({Chunk("fmt ", FormatBody(1, 1, 11025, 8, 2)), Chunk("data", SampleBytes(5))}), 5, 100,
         kMono8},
        {"odd 17-byte fmt and its pad byte", Wave({Chunk("fmt ", FormatBody(1, 1, 11025, 8, 1)), Chunk("data", SampleBytes(3))}),
         3, 100, kMono8},
        {"data before fmt", Wave({Chunk("data", SampleBytes(6)), PcmFormat()}), 6, 100, kMono8},
        {"16-bit stereo keeps the file's numbers", Wave({Chunk("fmt ", FormatBody(1, 2, 44100, 16)), Chunk("data", SampleBytes(8))}),
         8, 100, WaveFormat{1, 2, 44100, 176400, 4, 16, 0}},
        {"a later PCM fmt overrides an earlier float one",
         Wave({Chunk("fmt ", FormatBody(3, 1, 11025, 32)), PcmFormat(), Chunk("data", SampleBytes(2))}), 2, 100, kMono8},
        // A body shorter than the format tag: the tag read runs past it and the walk steps back.
        {"an empty fmt before the real one", Wave({Chunk("fmt ", {}), PcmFormat(), Chunk("data", SampleBytes(4))}), 4,
         100, kMono8},
        {"a 1-byte fmt and its pad byte before the real one",
         Wave({Chunk("fmt ", Bytes(1, 3)), PcmFormat(), Chunk("data", SampleBytes(4))}), 4, 100, kMono8},
        {"the last data chunk counts", Wave({PcmFormat(), Chunk("data", SampleBytes(3)), Chunk("data", SampleBytes(7, 50))}),
         7, 50, kMono8},
        {"RIFF size ignored", [] { Bytes b = ShippedWave(10); Set32(b, 4, 1); return b; }(), 10, 100, kMono8},
    };
    for (const Loads& c : cases) {
        SCOPED_TRACE(c.label);
        LogCapture log;
        SoundClip clip;
        Pointer<CountingFile> file(new CountingFile(c.file));
        EXPECT_TRUE(clip.Load(file, "clip.wav"));
        EXPECT_TRUE(clip.loaded);
        // The length and the pointer are asserted, not just expected, because the lines below
        // index the samples and must not run on a short or null buffer.
        ASSERT_EQ(clip.length, c.length);
        ASSERT_NE(clip.samples, nullptr);
        EXPECT_EQ(clip.samples[0], c.firstSample);
        // Checks that the data reached its end. The sum is cut to a byte: 11985 samples starting
        // at 100 end with 100 + 11984 = 12084, which is 52 modulo 256.
        EXPECT_EQ(clip.samples[c.length - 1], static_cast<unsigned char>(c.firstSample + c.length - 1));
        // Unary plus hands over a promoted copy of the field instead of a reference to it, which a
        // field of a packed struct could not be bound to.
        EXPECT_EQ(+clip.format.wFormatTag, +c.format.wFormatTag);
        EXPECT_EQ(+clip.format.nChannels, +c.format.nChannels);
        EXPECT_EQ(+clip.format.nSamplesPerSec, +c.format.nSamplesPerSec);
        EXPECT_EQ(+clip.format.nAvgBytesPerSec, +c.format.nAvgBytesPerSec);
        EXPECT_EQ(+clip.format.nBlockAlign, +c.format.nBlockAlign);
        EXPECT_EQ(+clip.format.wBitsPerSample, +c.format.wBitsPerSample);
        EXPECT_EQ(+clip.format.cbSize, 0);
        EXPECT_TRUE(log.All().empty());
        EXPECT_EQ(file->closes, 1);
        EXPECT_EQ(file->GetRefCount(), 1);
    }
}

TEST(SoundClip, ReadsTheSamplesWithOneRead) {
    SoundClip clip;
    Pointer<CountingFile> file(new CountingFile(ShippedWave(11985)));
    ASSERT_TRUE(clip.Load(file, "launch.wav"));
    using Read = std::pair<size_t, size_t>;
    size_t sampleReads = 0;
    // The comparison adds 1 for a read that takes all 11985 bytes as one item, and 0 for the small
    // header and chunk reads. Samples fetched in several pieces would leave the sum at 0.
    for (const Read& r : file->reads) sampleReads += r == Read{11985, 1};
    EXPECT_EQ(sampleReads, 1u);
}

struct Refusal {
    const char* label;
    Bytes file;
    const char* line;
    int closes;  // the early refusals end without Close
};

TEST(SoundClip, RefusesWithItsLine) {
    // Ends after the 8 bytes of tag and size, so it passes the RIFF check and runs out where the
    // WAVE tag is due.
    Bytes riffOnly;
    PutText(riffOnly, "RIFF");
    Put32(riffOnly, 4);
    // Byte 8 is the first letter of the WAVE tag. Changing only its case shows that the comparison
    // is exact.
    const Bytes noWave = [] {
        Bytes b = ShippedWave(4);
        b[8] = 'w';
        return b;
    }();
    const Bytes pcm = PcmFormat();
    // A bad chunk that comes later undoes a good one before it, which is why some rows hold a
    // complete, valid clip and still fail. In the rows with huge sizes, 0xFFFFFFF8 as a signed
    // 32-bit number is -8; a chunk's tag and size fields take 8 bytes, so such a step from behind
    // them would land on the same chunk again.
    const Refusal cases[] = {
        {"empty", {}, "Not a RIFF file: clip.wav\n", 0},
        {"three bytes", {'R', 'I', 'F'}, "Not a RIFF file: clip.wav\n", 0},
        {"RIFX",
         [] {
             Bytes b = ShippedWave(4);
             b[3] = 'X';
             return b;
         }(),
         "Not a RIFF file: clip.wav\n", 0},
        {"RIFF and size only", riffOnly, "Not a WAVE file: clip.wav\n", 0},
        {"not WAVE", noWave, "Not a WAVE file: clip.wav\n", 0},
        {"no chunks", Wave({}), "Unsupported WAVE format: clip.wav\n", 1},
        {"no data chunk", Wave({pcm, ListChunk(66)}), "Unsupported WAVE format: clip.wav\n", 1},
        {"no fmt chunk", Wave({Chunk("data", SampleBytes(4))}), "Unsupported WAVE format: clip.wav\n", 1},
        {"IEEE float (tag 3)", Wave({Chunk("fmt ", FormatBody(3, 1, 11025, 32)), Chunk("data", SampleBytes(8))}),
         "Unsupported WAVE format: clip.wav\n", 1},
        {"a later float fmt overrides PCM",
         Wave({pcm, Chunk("fmt ", FormatBody(3, 1, 11025, 32)), Chunk("data", SampleBytes(8))}),
         "Unsupported WAVE format: clip.wav\n", 1},
        {"data longer than the file", Wave({pcm, ChunkDeclaring("data", 1000, SampleBytes(10))}),
         "Unsupported WAVE format: clip.wav\n", 1},
        {"data declared as 4 GB", Wave({pcm, ChunkDeclaring("data", 0xFFFFFFFF, SampleBytes(10))}),
         "Unsupported WAVE format: clip.wav\n", 1},
        {"data cut in its size field", Concat(Wave({pcm}), {'d', 'a', 't', 'a', 4, 0}),
         "Unsupported WAVE format: clip.wav\n", 1},
        {"a later short data chunk overrides a good one",
         Wave({pcm, Chunk("data", SampleBytes(4)), ChunkDeclaring("data", 50, SampleBytes(2))}),
         "Unsupported WAVE format: clip.wav\n", 1},
        {"fmt cut short", Concat(Wave({}), {'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1}),
         "Unsupported WAVE format: clip.wav\n", 1},
        // Sizes that, taken as signed seek steps, would walk backwards for ever.
        {"unknown chunk of 0xFFFFFFF8 bytes",
         Wave({ChunkDeclaring("junk", 0xFFFFFFF8, {}), pcm, Chunk("data", SampleBytes(4))}),
         "Unsupported WAVE format: clip.wav\n", 1},
        {"float fmt of 0xFFFFFFF8 bytes",
         Wave({ChunkDeclaring("fmt ", 0xFFFFFFF8, {3, 0}), pcm, Chunk("data", SampleBytes(4))}),
         "Unsupported WAVE format: clip.wav\n", 1},
        {"PCM fmt of 0xFFFFFFF0 bytes",
         Wave({ChunkDeclaring("fmt ", 0xFFFFFFF0, FormatBody(1, 1, 11025, 8)), Chunk("data", SampleBytes(4))}),
         "Unsupported WAVE format: clip.wav\n", 1},
        {"float fmt of 0 bytes", Wave({ChunkDeclaring("fmt ", 0, {3, 0}), Chunk("data", SampleBytes(4))}),
         "Unsupported WAVE format: clip.wav\n", 1},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.label);
        LogCapture log;
        SoundClip clip;
        Pointer<CountingFile> file(new CountingFile(c.file));
        EXPECT_FALSE(clip.Load(file, "clip.wav"));
        EXPECT_FALSE(clip.loaded);
        // A refused load must leave no pointer and no length behind, whichever stage it reached.
        EXPECT_EQ(clip.samples, nullptr);
        EXPECT_EQ(clip.length, 0u);
        EXPECT_EQ(log.Errors(), std::vector<std::string>{c.line});
        EXPECT_EQ(file->opens, 1);
        EXPECT_EQ(file->closes, c.closes);
        EXPECT_EQ(file->GetRefCount(), 1);
    }
}

// A file that cannot tell its size: the data chunk's size is allocated as declared.
class SizelessFile : public MemoryFile {
public:
    explicit SizelessFile(const Bytes& b) : MemoryFile(b.data(), b.size()) {}
    // With neither a size nor a position to go by, Load cannot compare the declared chunk size
    // with the bytes left, so only the short read can show that data is missing.
    long GetSize() override { return -1; }
    long Tell() override { return -1; }
};

TEST(SoundClip, ABogusDataSizeFromASizelessFileIsIncompleteData) {
    LogCapture log;
    SoundClip clip;
    // Declares 64 x 1,048,576 = 67,108,864 bytes and supplies 10. The buffer filled in part must
    // be given up again, which the null samples below confirm.
    const Bytes file = Wave({PcmFormat(), ChunkDeclaring("data", 64u << 20, SampleBytes(10))});
    EXPECT_FALSE(clip.Load(Pointer<ZRFile>(new SizelessFile(file)), "big.wav"));
    EXPECT_EQ(clip.samples, nullptr);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Unsupported WAVE format: big.wav\n"});
}

TEST(SoundClip, MissingFileNamesTheFile) {
    ExpectMissingFileNamed("Unable to open WAV file: ", ".wav", [](Pointer<ZRFile> file, const char* name) {
        SoundClip clip;
        return clip.Load(file, name);
    });
}

TEST(SoundClip, APercentInANameOfARefusedFileStaysText) {
    LogCapture log;
    SoundClip clip;
    // Without a data chunk the file is refused, and its name goes into the error line. If the name
    // were used as a format, %s would fetch an argument that was not passed.
    EXPECT_FALSE(clip.Load(FileOf(Wave({PcmFormat()})), "50%s.wav"));
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Unsupported WAVE format: 50%s.wav\n"});
}

TEST(SoundClip, ReadsFromDiskWithoutAFileObject) {
    // The process id keeps test programs that run at the same time from writing to the same file.
    const std::string path = std::string(::testing::TempDir()) + "clip" + std::to_string(::getpid()) + ".wav";
    const Bytes wave = ShippedWave(11985);
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(wave.data(), 1, wave.size(), out);
    // Closing flushes the buffered bytes; a load before this could find a shorter file.
    std::fclose(out);
    SoundClip clip;
    // The null file object leaves Load with nothing but the path, so it has to open the file on
    // disk itself.
    EXPECT_TRUE(clip.Load(Pointer<ZRFile>(), path.c_str()));
    EXPECT_EQ(clip.length, 11985u);
    std::remove(path.c_str());
}

TEST(SoundClip, AFailedSecondLoadReleasesTheFirstSamples) {
    SoundClip clip;
    ASSERT_TRUE(clip.Load(FileOf(ShippedWave(100)), "first.wav"));
    ASSERT_NE(clip.samples, nullptr);
    LogCapture log;
    // This file has a format but no data chunk, so the load fails after walking the chunks. The
    // 100 samples of the first file must not survive as if they belonged to the second.
    EXPECT_FALSE(clip.Load(FileOf(Wave({PcmFormat()})), "second.wav"));
    EXPECT_FALSE(clip.loaded);
    EXPECT_EQ(clip.samples, nullptr);
    EXPECT_EQ(clip.length, 0u);
    // Even a load that stops at once empties the clip first.
    ASSERT_TRUE(clip.Load(FileOf(ShippedWave(100)), "first.wav"));
    EXPECT_FALSE(clip.Load(NoFile(), "third.wav"));
    EXPECT_EQ(clip.samples, nullptr);
    EXPECT_EQ(clip.length, 0u);
}

TEST(SoundClip, StartsEmptyAndFreesToEmpty) {
    SoundClip clip;
    EXPECT_FALSE(clip.loaded);
    EXPECT_EQ(clip.samples, nullptr);
    EXPECT_EQ(clip.length, 0u);
    ASSERT_TRUE(clip.Load(FileOf(ShippedWave(10)), "a.wav"));
    // The pointer has to become null along with the length, so that a later load or the end of the
    // clip finds nothing left to release.
    clip.FreeSamples();
    EXPECT_EQ(clip.samples, nullptr);
    EXPECT_EQ(clip.length, 0u);
}

}  // namespace
