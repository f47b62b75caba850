#include "assets/SoundClip.h"
#include <cstdint>
#include <cstring>
#include <new>
#include "tarn/Tarn.h"

namespace {

constexpr size_t kIdSize = 4;
constexpr uint32_t kPlainFormatSize = 16;  // a "fmt " body without extra-size field
constexpr uint16_t kFormatPcm = 1;
constexpr int32_t kLargestStep = INT32_MAX;

void Report(const char* prefix, const String& name) {
    Tarn::GetDebugger()->PrintError("%s%s\n", prefix, name.GetText());
}

bool IsId(const unsigned char* id, const char* expected) { return std::memcmp(id, expected, kIdSize) == 0; }

// Little-endian fields read as one item each; a short read leaves zero.
uint32_t ReadU32(ZRFile& file) {
    unsigned char b[4] = {};
    file.Read(b, 4, 1);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

uint16_t ReadU16(ZRFile& file) {
    unsigned char b[2] = {};
    file.Read(b, 2, 1);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

// Chunk sizes are unsigned 32-bit but a seek step is signed: step forward
// only, so that no size can send the walk backwards into a loop.
void SkipForward(ZRFile& file, uint64_t count) {
    while (count > 0) {
        const int32_t step = count > static_cast<uint64_t>(kLargestStep) ? kLargestStep : static_cast<int32_t>(count);
        if (file.Seek(step, 1) != 0) return;
        count -= static_cast<uint64_t>(step);
    }
}

}  // namespace

SoundClip::SoundClip() : samples(nullptr), length(0), format{}, loaded(false), lastChunkSize(0) {}

SoundClip::~SoundClip() { FreeSamples(); }

void SoundClip::FreeSamples() {
    delete[] samples;
    samples = nullptr;
    length = 0;
}

bool SoundClip::Load(Pointer<ZRFile> file, const String& name) {
    if (loaded) {
        FreeSamples();
        loaded = false;
    }
    if (!file) file = new DiskFile;
    if (!file->Open(name, "rb")) {
        Report("Unable to open WAV file: ", name);
        return false;
    }
    unsigned char id[kIdSize];
    if (file->Read(id, 1, kIdSize) < kIdSize || !IsId(id, "RIFF")) {
        Report("Not a RIFF file: ", name);
        return false;
    }
    file->Seek(4, 1);  // the RIFF size: the walk runs to the end of the file instead
    if (file->Read(id, 1, kIdSize) < kIdSize || !IsId(id, "WAVE")) {
        Report("Not a WAVE file: ", name);
        return false;
    }

    bool formatOk = false;
    bool dataOk = false;
    while (file->Read(id, 1, kIdSize) == kIdSize) {
        lastChunkSize = 0;
        if (IsId(id, "fmt ")) {
            formatOk = ReadFormatChunk(file);
        } else if (IsId(id, "data")) {
            dataOk = ReadDataChunk(file);
        } else {
            lastChunkSize = ReadU32(*file);
            SkipForward(*file, lastChunkSize);
        }
        if (lastChunkSize & 1) SkipForward(*file, 1);  // the pad byte after an odd body
    }
    file->Close();

    loaded = formatOk && dataOk;
    if (!loaded) {
        FreeSamples();
        Report("Unsupported WAVE format: ", name);
    }
    return loaded;
}

bool SoundClip::ReadFormatChunk(Pointer<ZRFile> file) {
    const uint32_t size = ReadU32(*file);
    lastChunkSize = size;
    format.wFormatTag = ReadU16(*file);
    if (format.wFormatTag != kFormatPcm) {
        // A body shorter than the tag ends before it: step back to its end.
        if (size < 2) file->Seek(static_cast<int32_t>(size) - 2, 1);
        else SkipForward(*file, size - 2);
        return false;
    }
    format.nChannels = ReadU16(*file);
    format.nSamplesPerSec = ReadU32(*file);
    format.nAvgBytesPerSec = ReadU32(*file);
    format.nBlockAlign = ReadU16(*file);
    format.wBitsPerSample = ReadU16(*file);
    if (size > kPlainFormatSize) SkipForward(*file, size - kPlainFormatSize);
    return true;
}

bool SoundClip::ReadDataChunk(Pointer<ZRFile> file) {
    const uint32_t size = ReadU32(*file);
    lastChunkSize = size;
    FreeSamples();
    // A size beyond the end of the file can never be read whole: pass to the
    // end as the short read would, without allocating for the bogus size.
    const long total = file->GetSize();
    const long here = file->Tell();
    if (total >= 0 && here >= 0) {
        const uint64_t remaining = here < total ? static_cast<uint64_t>(total - here) : 0;
        if (remaining < size) {
            SkipForward(*file, remaining);
            return false;
        }
    }
    unsigned char* buffer = new (std::nothrow) unsigned char[size];
    if (!buffer) return false;
    samples = buffer;
    length = size;
    return file->Read(samples, size, 1) == 1;
}
