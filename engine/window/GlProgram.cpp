/*
 * Builds GL programs from GLSL text: a link compiles both stages first, and a failure appends the
 * driver's log, deletes what was made and returns 0.
 */
#include "engine/window/GlProgram.h"

namespace vorn {

GLuint CompileShader(GLenum type, const char* source, std::string& log) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log += buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint LinkProgram(const char* vertexSource, const char* fragmentSource, std::string& log) {
    GLuint v = CompileShader(GL_VERTEX_SHADER, vertexSource, log);
    // Compiled even if the vertex stage failed, so the log shows the errors of both.
    GLuint f = CompileShader(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion: GL keeps them until the program itself is
    // deleted, so nothing is left to free later.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        log += buf;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace vorn
