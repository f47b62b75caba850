/*
 * Builds binary files in memory by appending numbers and raw text to a growing byte vector, lowest
 * byte first: PutU16 of 0x1234 adds 34 then 12. Nothing is padded or aligned, so the order of
 * calls is the file's layout.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace art {

// Everything the generator writes is little-endian, whatever the host.
using Bytes = std::vector<std::uint8_t>;

inline void PutU8(Bytes& out, std::uint8_t value) { out.push_back(value); }

inline void PutU16(Bytes& out, std::uint16_t value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

inline void PutU32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(value >> shift));
}

// Copies the bit pattern without converting the value: 1.0f becomes 00 00 80 3F.
inline void PutF32(Bytes& out, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(out, bits);
}

// Adds neither a length nor a terminator.
inline void PutText(Bytes& out, std::string_view text) {
    const std::size_t at = out.size();
    out.resize(at + text.size());
    if (!text.empty()) std::memcpy(out.data() + at, text.data(), text.size());
}

// Overwrites four bytes already present, for a value known only after later data was appended; at
// + 4 must not exceed the size.
inline void SetU32(Bytes& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = std::uint8_t(value >> (8 * i));
}

}  // namespace art
