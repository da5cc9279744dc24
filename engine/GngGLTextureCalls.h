// The texture and shader calls of the GL access layer (GngGLCalls): recorded like every
// other call, and reaching GL only when no recorder holds them back. Entry points beyond
// GL 1.1 come from GngGL's table, or from the current context when it has not fetched them.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

namespace GngGLCalls {

GLenum getError();

// Without GL, names still come out distinct and non-zero.
void genTextures(GLsizei n, GLuint* textures);
void deleteTextures(GLsizei n, const GLuint* textures);
void texParameteri(GLenum target, GLenum name, GLint value);
void texParameterf(GLenum target, GLenum name, GLfloat value);
void texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                GLenum type, const void* pixels);
void compressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width, GLsizei height,
                          GLsizei imageBytes, const void* data);
void copyTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLint x, GLint y, GLsizei width,
                    GLsizei height);
// GLU's mipmap builder; its result, 0 on success.
GLint build2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type,
                     const void* data);
void getTexImage(GLenum target, GLint level, GLenum format, GLenum type, void* pixels);

// ARB shader objects.
GLhandleARB createShaderObject(GLenum type);
void shaderSource(GLhandleARB shader, const char* source, GLint length);
void compileShader(GLhandleARB shader);
void linkProgram(GLhandleARB program);
// Compile or link status (GL_OBJECT_COMPILE_STATUS_ARB, GL_OBJECT_LINK_STATUS_ARB); 1 without GL.
GLint objectParameter(GLhandleARB object, GLenum name);
// The object's info log; empty without GL.
std::string infoLog(GLhandleARB object);
void deleteObject(GLhandleARB object);
GLhandleARB createProgramObject();
void attachObject(GLhandleARB program, GLhandleARB shader);
void useProgramObject(GLhandleARB program);
// -1 without GL.
GLint getUniformLocation(GLhandleARB program, const char* name);
void uniformf(GLint location, int count, const GLfloat* values); // count 1 to 4
void uniformi(GLint location, int count, const GLint* values);   // count 1 to 4

} // namespace GngGLCalls
