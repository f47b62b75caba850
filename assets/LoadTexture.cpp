#include "assets/LoadTexture.h"
#include <GL/gl.h>
#include <GL/glu.h>
#include <cstdint>
#include <cstring>
#include <new>
#include "tarn/Tarn.h"

namespace {

constexpr size_t kPrefixSize = 12;
constexpr size_t kImageHeaderSize = 6;
// Uncompressed true-colour, no image ID, no colour map, origin (0, 0).
constexpr unsigned char kAcceptedPrefix[kPrefixSize] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The name is an argument, never part of the format: a '%' in it stays text.
uint32_t Fail(const char* prefix, const String& name) {
    Tarn::GetDebugger()->PrintError("%s%s\n", prefix, name.GetText());
    return 0;
}

}  // namespace

uint32_t LoadTexture(Pointer<ZRFile> file, const String& name) {
    if (!file) file = new DiskFile;
    if (!file->Open(name, "rb")) return Fail("Unable to open file: ", name);

    unsigned char prefix[kPrefixSize];
    if (file->Read(prefix, 1, kPrefixSize) < kPrefixSize) return Fail("Unable to read TGA header: ", name);
    if (std::memcmp(prefix, kAcceptedPrefix, kPrefixSize) != 0) return Fail("Invalid file type: ", name);

    unsigned char header[kImageHeaderSize];
    if (file->Read(header, 1, kImageHeaderSize) < kImageHeaderSize) return Fail("Unable to read image header: ", name);
    const uint32_t width = header[0] + 256u * header[1];
    const uint32_t height = header[2] + 256u * header[3];
    const uint32_t depth = header[4];
    GLenum format;
    if (depth == 24) format = GL_RGB;
    else if (depth == 32) format = GL_RGBA;
    else return Fail("Unsupported TGA pixel depth (not 24 or 32 bits): ", name);

    // Up to 65535 x 65535 x 4 bytes: more than 32 bits can hold.
    const uint64_t bytesPerPixel = depth / 8;
    const uint64_t size = uint64_t{width} * height * bytesPerPixel;
    if (size > SIZE_MAX) return Fail("Unable to read image data: ", name);
    // Pixels beyond the end of the file can never be read whole: refuse them
    // before allocating for a size an 18-byte header can make 17 GB.
    const long total = file->GetSize();
    const long here = file->Tell();
    if (total >= 0 && here >= 0 && (here > total || size > static_cast<uint64_t>(total - here)))
        return Fail("Unable to read image data: ", name);
    unsigned char* pixels = new (std::nothrow) unsigned char[static_cast<size_t>(size)];
    if (!pixels) return Fail("Not enough memory for the image: ", name);
    if (file->Read(pixels, 1, static_cast<size_t>(size)) < size) {
        delete[] pixels;
        return Fail("Unable to read image data: ", name);
    }
    file->Close();

    // Stored blue, green, red (alpha); GL wants red first.
    for (uint64_t offset = 0; offset < size; offset += bytesPerPixel) {
        unsigned char blue = pixels[offset];
        pixels[offset] = pixels[offset + 2];
        pixels[offset + 2] = blue;
    }

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    // Rows are tightly packed: a 24-bit row need not fill a multiple of 4 bytes.
    GLint previousAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, static_cast<GLint>(bytesPerPixel), static_cast<GLint>(width),
                      static_cast<GLint>(height), format, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    delete[] pixels;
    return texture;
}
