// Compiling and linking GLSL programs; the reasons for a failure are appended to `log`.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace vorn {

GLuint CompileShader(GLenum type, const char* source, std::string& log);
// 0 when either stage or the link fails.
GLuint LinkProgram(const char* vertexSource, const char* fragmentSource, std::string& log);

}  // namespace vorn
