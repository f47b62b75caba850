// The few GL and GLU calls the readers and the model make, without a driver:
// the upload and draw calls read every byte real GL would read from the
// caller's memory, so that a buffer too short for what is passed shows up
// under ASan, and nothing else is done.
#include <GL/gl.h>
#include <GL/glu.h>
#include "FuzzSupport.h"

namespace {

GLint unpackAlignment = 4;
GLuint nextTexture = 1;
bool vertexArrayOn = false;
bool normalArrayOn = false;
const void* vertexPointer = nullptr;
const void* normalPointer = nullptr;
GLint vertexSize = 0;
GLsizei vertexStride = 0;
GLsizei normalStride = 0;

void TouchFloatArray(const void* pointer, GLint size, GLsizei stride, GLint first, GLsizei count) {
    const long itemBytes = static_cast<long>(size) * static_cast<long>(sizeof(GLfloat));
    const long step = stride ? stride : itemBytes;
    const auto* base = static_cast<const unsigned char*>(pointer);
    for (long i = first; i < static_cast<long>(first) + count; ++i)
        fuzz::TouchBytes(base + i * step, static_cast<size_t>(itemBytes));
}

}  // namespace

namespace fuzz {

void TouchPixels(const void* pixels, long width, long height, long components) {
    if (width <= 0 || height <= 0) return;
    const long rowBytes = width * components;
    const long stride = (rowBytes + unpackAlignment - 1) / unpackAlignment * unpackAlignment;
    // The last row is read only up to its last pixel, as GL does.
    TouchBytes(pixels, static_cast<size_t>(stride * (height - 1) + rowBytes));
}

}  // namespace fuzz

extern "C" {

void GLAPIENTRY glGenTextures(GLsizei n, GLuint* textures) {
    for (GLsizei i = 0; i < n; ++i) textures[i] = nextTexture++;
}
void GLAPIENTRY glBindTexture(GLenum, GLuint) {}
void GLAPIENTRY glTexParameteri(GLenum, GLenum, GLint) {}
void GLAPIENTRY glGetIntegerv(GLenum name, GLint* values) {
    if (name == GL_UNPACK_ALIGNMENT) *values = unpackAlignment;
    else *values = 0;
}
void GLAPIENTRY glPixelStorei(GLenum name, GLint value) {
    if (name == GL_UNPACK_ALIGNMENT && (value == 1 || value == 2 || value == 4 || value == 8)) unpackAlignment = value;
}

GLint GLAPIENTRY gluBuild2DMipmaps(GLenum, GLint, GLsizei width, GLsizei height, GLenum format, GLenum type,
                                   const void* data) {
    if (width < 1 || height < 1) return GLU_INVALID_VALUE;
    if (type != GL_UNSIGNED_BYTE) return GLU_INVALID_ENUM;
    long components;
    switch (format) {
    case GL_RGB: components = 3; break;
    case GL_RGBA: components = 4; break;
    default: return GLU_INVALID_ENUM;
    }
    fuzz::TouchPixels(data, width, height, components);
    return 0;
}

void GLAPIENTRY glPushClientAttrib(GLbitfield) {}
void GLAPIENTRY glPopClientAttrib() {}
void GLAPIENTRY glPushAttrib(GLbitfield) {}
void GLAPIENTRY glPopAttrib() {}
void GLAPIENTRY glEnable(GLenum) {}
void GLAPIENTRY glEnableClientState(GLenum array) {
    if (array == GL_VERTEX_ARRAY) vertexArrayOn = true;
    if (array == GL_NORMAL_ARRAY) normalArrayOn = true;
}
void GLAPIENTRY glDisableClientState(GLenum array) {
    if (array == GL_VERTEX_ARRAY) vertexArrayOn = false;
    if (array == GL_NORMAL_ARRAY) normalArrayOn = false;
}
void GLAPIENTRY glVertexPointer(GLint size, GLenum, GLsizei stride, const void* pointer) {
    vertexSize = size;
    vertexStride = stride;
    vertexPointer = pointer;
}
void GLAPIENTRY glNormalPointer(GLenum, GLsizei stride, const void* pointer) {
    normalStride = stride;
    normalPointer = pointer;
}
void GLAPIENTRY glNormal3f(GLfloat, GLfloat, GLfloat) {}
void GLAPIENTRY glDrawArrays(GLenum, GLint first, GLsizei count) {
    if (first < 0 || count <= 0 || !vertexArrayOn) return;
    TouchFloatArray(vertexPointer, vertexSize, vertexStride, first, count);
    if (normalArrayOn) TouchFloatArray(normalPointer, 3, normalStride, first, count);
}

// The frame dump's read-back comes with the framework's window code; no window runs here.
void GLAPIENTRY glReadPixels(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) {}

}  // extern "C"
