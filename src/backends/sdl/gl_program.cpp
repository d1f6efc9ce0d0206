// Shader compilation and linking, with the compiler's own log kept for the error message.
#include "backends/sdl/gl_program.h"

#include <vector>

namespace backends::sdl {

namespace {

// Turns a vertex and a fragment body into a linked program and remembers its uniform locations.
// build compiles both stages, fixes the attribute slots, links, and hands the program to a
// GlProgram; the first failing step ends it with a log in the caller's error string. Handles own
// each GL object on the way, so an early return frees what was made. location then serves the set
// overloads, which write to the program in use, so use must come first.
std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed character is kept, so an empty log of length 0 still reads as a
    // terminated, empty string.
    std::vector<char> text(static_cast<std::size_t>(std::max(length, 1)));
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    return std::string(text.data());
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<std::size_t>(std::max(length, 1)));
    glGetProgramInfoLog(program, length, nullptr, text.data());
    return std::string(text.data());
}

GlShaderId compile(GLenum kind, const std::string& source, std::string* error) {
    GlShaderId shader(glCreateShader(kind));
    const char* text = source.c_str();
    glShaderSource(shader.get(), 1, &text, nullptr);
    glCompileShader(shader.get());
    // Starting from false means that a query which writes nothing counts as a failure.
    GLint ok = GL_FALSE;
    glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        // The log must be read before the return, where the handle deletes the shader.
        if (error) *error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + shaderLog(shader.get());
        return GlShaderId();
    }
    return shader;
}

}  // namespace

std::optional<GlProgram> GlProgram::build(GlDialect dialect, const std::string& vertexBody,
                                          const std::string& fragmentBody, std::string* error) {
    // The header goes in front because GLSL requires the version line before any other code.
    GlShaderId vs = compile(GL_VERTEX_SHADER, glslHeader(dialect, false) + vertexBody, error);
    if (!vs) return std::nullopt;
    GlShaderId fs = compile(GL_FRAGMENT_SHADER, glslHeader(dialect, true) + fragmentBody, error);
    if (!fs) return std::nullopt;
    GlProgramId program(glCreateProgram());
    glAttachShader(program.get(), vs.get());
    glAttachShader(program.get(), fs.get());
    // Slots take effect only at linking, so they are set before it. Sharing them lets one mesh's
    // vertex array serve different programs; a name the shaders lack does no harm.
    glBindAttribLocation(program.get(), kPosition, "aPosition");
    glBindAttribLocation(program.get(), kNormal, "aNormal");
    glBindAttribLocation(program.get(), kUv, "aUv");
    glBindAttribLocation(program.get(), kColor, "aColor");
    glLinkProgram(program.get());
    GLint ok = GL_FALSE;
    glGetProgramiv(program.get(), GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        if (error) *error = "link: " + programLog(program.get());
        return std::nullopt;
    }
    // A shader still attached is only marked for deletion; once detached, it is freed when vs and
    // fs go out of scope.
    glDetachShader(program.get(), vs.get());
    glDetachShader(program.get(), fs.get());
    return GlProgram(std::move(program));
}

GLint GlProgram::location(const char* name) {
    auto it = locations_.find(name);
    // A result of −1 is stored too, so an absent uniform is not looked up again.
    if (it == locations_.end()) it = locations_.emplace(name, glGetUniformLocation(id_.get(), name)).first;
    return it->second;
}

}  // namespace backends::sdl
