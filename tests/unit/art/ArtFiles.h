/*
 * Loads generated art files as bytes and decodes little-endian numbers and text at a given offset,
 * which the caller must keep within the data.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Little helpers for reading what the generator wrote.
using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened yields an empty vector, so it shows up as a wrong size.
inline Bytes ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline Bytes ReadMember(const std::string& name) { return ReadWhole(std::string(KIVA_ART_DIR) + "/members/" + name); }

inline std::uint32_t U16(const Bytes& b, std::size_t at) { return b[at] | b[at + 1] << 8; }
inline std::uint32_t U32(const Bytes& b, std::size_t at) {
    // Each byte is widened first, since 0x80 or more shifted by 24 would reach the sign bit of an
    // int.
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
inline float F32(const Bytes& b, std::size_t at) {
    const std::uint32_t bits = U32(b, at);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
inline std::string Text(const Bytes& b, std::size_t at, std::size_t length) {
    return std::string(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + length));
}
