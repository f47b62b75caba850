#pragma once
// Small files built in code for the readers' tests: TGA images, RIFF/WAVE
// clips, ZRMF archives, a file that counts what is asked of it, and a log sink
// that keeps every line.
#include <gtest/gtest.h>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>
#include "tarn/Tarn.h"

namespace fixtures {

using Bytes = std::vector<unsigned char>;

inline void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
inline void PutText(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
inline Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An accepted TGA header (the 12-byte prefix and the 6-byte image header).
inline Bytes TgaHeader(uint32_t width, uint32_t height, uint32_t depth, unsigned char descriptor = 0) {
    Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(b, width);
    Put16(b, height);
    b.push_back(static_cast<unsigned char>(depth));
    b.push_back(descriptor);
    return b;
}

// A complete image whose stored bytes run 0, 1, 2, ... (mod 251), then the
// 26-byte TGA 2.0 footer.
inline Bytes Tga(uint32_t width, uint32_t height, uint32_t depth, unsigned char descriptor = 0) {
    Bytes b = TgaHeader(width, height, depth, descriptor);
    const size_t size = size_t{width} * height * (depth / 8);
    for (size_t i = 0; i < size; ++i) b.push_back(static_cast<unsigned char>(i % 251));
    static const char kFooter[] = "\0\0\0\0\0\0\0\0TRUEVISION-XFILE.";  // with its final zero: 26 bytes
    b.insert(b.end(), kFooter, kFooter + sizeof kFooter);
    return b;
}

inline Bytes Chunk(const std::string& id, const Bytes& body) {
    Bytes b;
    PutText(b, id);
    Put32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1) b.push_back(0);  // pad byte
    return b;
}

// A chunk whose size field says something else than its body.
inline Bytes ChunkDeclaring(const std::string& id, uint32_t declared, const Bytes& body) {
    Bytes b;
    PutText(b, id);
    Put32(b, declared);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

inline Bytes FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t extra = 0) {
    Bytes b;
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, rate);
    const uint32_t align = channels * bits / 8;
    Put32(b, rate * align);
    Put16(b, align);
    Put16(b, bits);
    for (size_t i = 0; i < extra; ++i) b.push_back(0);
    return b;
}
inline Bytes PcmFormat() { return Chunk("fmt ", FormatBody(1, 1, 11025, 8)); }

inline Bytes SampleBytes(size_t n, unsigned char start = 100) {
    Bytes b;
    for (size_t i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>(start + i));
    return b;
}

inline Bytes Wave(const std::vector<Bytes>& chunks) {
    Bytes body;
    PutText(body, "WAVE");
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes b;
    PutText(b, "RIFF");
    Put32(b, static_cast<uint32_t>(body.size()));
    return Concat(b, body);
}

inline Bytes ListChunk(size_t n) { return Chunk("LIST", Bytes(n, 'i')); }

// The shipped shape: 16-byte "fmt ", "data", then a 66-byte "LIST".
inline Bytes ShippedWave(size_t samples) {
    return Wave({PcmFormat(), Chunk("data", SampleBytes(samples)), ListChunk(66)});
}

struct Entry {
    std::string name;
    Bytes data;
};

// A ZRMF archive, members back to back after the directory. Each name field
// carries filler after its zero, as the shipped archive does.
inline Bytes Archive(const std::vector<Entry>& entries) {
    Bytes b;
    PutText(b, "ZRMF");
    Put32(b, static_cast<uint32_t>(entries.size()));
    uint32_t offset = static_cast<uint32_t>(8 + 80 * entries.size());
    for (const Entry& e : entries) {
        Bytes field(72, 0xCD);
        for (size_t i = 0; i < e.name.size(); ++i) field[i] = static_cast<unsigned char>(e.name[i]);
        field[e.name.size()] = 0;
        if (e.name.size() + 4 < 72) {
            field[e.name.size() + 1] = 'o';
            field[e.name.size() + 2] = 'l';
            field[e.name.size() + 3] = 'd';
        }
        b.insert(b.end(), field.begin(), field.end());
        Put32(b, offset);
        Put32(b, offset + static_cast<uint32_t>(e.data.size()) - 1);
        offset += static_cast<uint32_t>(e.data.size());
    }
    for (const Entry& e : entries) b.insert(b.end(), e.data.begin(), e.data.end());
    return b;
}

// Offset of directory entry i's fields.
constexpr size_t EntryAt(size_t i) { return 8 + 80 * i; }
inline void Set32(Bytes& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<unsigned char>(v >> (8 * k));
}

// A memory file that counts the calls a reader makes.
class CountingFile : public MemoryFile {
public:
    explicit CountingFile(const Bytes& data) : MemoryFile(data.data(), data.size()) {}
    bool Open(const String& name, const String& mode) override {
        ++opens;
        lastMode = mode.GetText();
        return MemoryFile::Open(name, mode);
    }
    void Close() override {
        ++closes;
        MemoryFile::Close();
    }
    size_t Read(void* buffer, size_t itemSize, size_t itemCount) override {
        reads.push_back({itemSize, itemCount});
        return MemoryFile::Read(buffer, itemSize, itemCount);
    }
    int opens = 0;
    int closes = 0;
    std::string lastMode;
    std::vector<std::pair<size_t, size_t>> reads;
};

// A file that opens nothing.
inline Pointer<ZRFile> NoFile() { return Pointer<ZRFile>(new MemoryFile); }
inline Pointer<ZRFile> FileOf(const Bytes& b) { return Pointer<ZRFile>(new MemoryFile(b.data(), b.size())); }

class RecordingDebugger : public Debugger {
public:
    void Print(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        Keep(format, args, false);
        va_end(args);
    }
    void PrintError(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        Keep(format, args, true);
        va_end(args);
    }
    std::vector<std::string> errors;  // PrintError lines
    std::vector<std::string> all;     // every line, in order

private:
    void Keep(const char* format, va_list args, bool error) {
        char text[1024];
        std::vsnprintf(text, sizeof text, format, args);
        all.push_back(text);
        if (error) errors.push_back(text);
    }
};

// Installs a recording sink for the life of the object.
class LogCapture {
public:
    LogCapture() : sink(new RecordingDebugger) { Tarn::SetDebugger(Pointer<Debugger>(sink)); }
    ~LogCapture() { Tarn::SetDebugger(Pointer<Debugger>()); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& Errors() const { return sink->errors; }
    const std::vector<std::string>& All() const { return sink->all; }

private:
    RecordingDebugger* sink;  // owned by the framework while installed
};

// A reader's one line for a file that is not there, each way it can be missing: prefix and the
// name, with no conversion in the name taken as one. load(file, name) is true when it loaded.
template <typename Load>
void ExpectMissingFileNamed(const std::string& prefix, const std::string& extension, Load load) {
    const struct {
        const char* label;
        Pointer<ZRFile> file;
        std::string name;
    } cases[] = {
        {"archive without the member", NoFile(), "member" + extension},
        {"no file object: read from disk", Pointer<ZRFile>(), "/nonexistent/kiva/member" + extension},
        {"a name with conversions in it", NoFile(), "100%s%n%d" + extension},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LogCapture log;
        EXPECT_FALSE(load(c.file, c.name.c_str()));
        EXPECT_EQ(log.Errors(), std::vector<std::string>{prefix + c.name + "\n"});
    }
}

}  // namespace fixtures
