#pragma once
// What a test can ask GL about an uploaded texture.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <vector>

namespace glchecks {

inline GLint LevelParameter(GLint level, GLenum name) {
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    return value;
}

inline GLint Parameter(GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

inline bool IsPowerOfTwo(GLint n) { return n > 0 && (n & (n - 1)) == 0; }

// Level 0 has power-of-two sides, every level halves the one before (never
// below 1), the chain ends at 1 x 1 and nothing follows it.
inline void ExpectFullMipChain(GLuint texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint w = LevelParameter(0, GL_TEXTURE_WIDTH);
    GLint h = LevelParameter(0, GL_TEXTURE_HEIGHT);
    ASSERT_TRUE(IsPowerOfTwo(w) && IsPowerOfTwo(h)) << w << " x " << h;
    GLint level = 0;
    while (w > 1 || h > 1) {
        ++level;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        ASSERT_EQ(LevelParameter(level, GL_TEXTURE_WIDTH), w) << "level " << level;
        ASSERT_EQ(LevelParameter(level, GL_TEXTURE_HEIGHT), h) << "level " << level;
    }
    EXPECT_EQ(LevelParameter(level + 1, GL_TEXTURE_WIDTH), 0);
}

// GL reports the legacy component count or the base format it stands for.
inline void ExpectComponents(GLuint texture, int components) {
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLint internal = LevelParameter(0, GL_TEXTURE_INTERNAL_FORMAT);
    const GLint base = components == 3 ? GL_RGB : GL_RGBA;
    EXPECT_TRUE(internal == components || internal == base) << "internal format " << internal;
    EXPECT_GT(LevelParameter(0, GL_TEXTURE_RED_SIZE), 0);
    if (components == 3) {
        EXPECT_EQ(LevelParameter(0, GL_TEXTURE_ALPHA_SIZE), 0);
    } else {
        EXPECT_GT(LevelParameter(0, GL_TEXTURE_ALPHA_SIZE), 0);
    }
}

inline std::vector<unsigned char> LevelZero(GLuint texture, GLenum format, size_t bytes) {
    glBindTexture(GL_TEXTURE_2D, texture);
    std::vector<unsigned char> pixels(bytes, 0xEE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return pixels;
}

}  // namespace glchecks
