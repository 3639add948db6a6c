#pragma once
// GL programs built from GLSL source, for the renderer and the passes added to it.
#include <epoxy/gl.h>

#include <string_view>

namespace sc {

// Links a vertex and a fragment shader in the current context. On failure logs the compiler's
// or linker's message under `name` and returns 0.
GLuint BuildProgram(std::string_view name, const char* vertex, const char* fragment);

}  // namespace sc
