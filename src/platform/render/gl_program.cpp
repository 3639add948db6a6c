/*
 * Compiles a vertex and a fragment shader and links them into a program, logging the driver's
 * message and returning 0 when a step fails. It needs a current GL context, and the caller owns
 * the program returned.
 */
#include "platform/render/gl_program.h"

#include "platform/log/log.h"

namespace sc {

namespace {

// 0 when it does not compile.
GLuint Compile(std::string_view name, GLenum type, const char* source) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error("{} {} shader: {}", name, type == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint BuildProgram(std::string_view name, const char* vertex, const char* fragment) {
  // Both are compiled before either result is checked, so errors in both are logged in one run.
  GLuint v = Compile(name, GL_VERTEX_SHADER, vertex), f = Compile(name, GL_FRAGMENT_SHADER, fragment);
  GLuint p = 0;
  if (v && f) {
    p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[2048];
      glGetProgramInfoLog(p, sizeof log, nullptr, log);
      Log::Error("{} program: {}", name, log);
      glDeleteProgram(p);
      p = 0;
    }
  }
  // Shaders attached to a live program are only marked here and go when it is deleted, so this
  // suits success and failure alike.
  glDeleteShader(v);  // 0 is ignored
  glDeleteShader(f);
  return p;
}

}  // namespace sc
