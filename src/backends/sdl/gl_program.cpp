// Shader compilation and linking, with the compiler's own log kept for the error message.
#include "backends/sdl/gl_program.h"

#include <utility>
#include <vector>

namespace backends::sdl {

namespace {

// GL counts the terminating zero in the log length and reports 0 when there is no log. The minimum
// of one zeroed char keeps `text.data()` a valid, empty C string in that case.
std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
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

GlShaderId compile(GLenum kind, const std::string& source) {
    GlShaderId shader(glCreateShader(kind));
    const char* text = source.c_str();
    // With null lengths GL reads up to the terminating zero, and it copies the source, so `text`
    // need not outlive this call.
    glShaderSource(shader.get(), 1, &text, nullptr);
    glCompileShader(shader.get());
    return shader;
}

// The compiler's complaint about `shader`, or nothing when it compiled.
std::optional<std::string> compileError(GLuint shader, const char* kind) {
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return std::nullopt;
    return std::string(kind) + " shader: " + shaderLog(shader);
}

}  // namespace

GlProgram::Started GlProgram::start(GlDialect dialect, const std::string& vertexBody, const std::string& fragmentBody) {
    // The header goes first because GLSL wants `#version` ahead of the rest of the source.
    Started s{compile(GL_VERTEX_SHADER, glslHeader(dialect, false) + vertexBody),
              compile(GL_FRAGMENT_SHADER, glslHeader(dialect, true) + fragmentBody), GlProgramId(glCreateProgram())};
    glAttachShader(s.program.get(), s.vertex.get());
    glAttachShader(s.program.get(), s.fragment.get());
    // Slot bindings take effect at the next link, so they precede it. Names a program lacks, such
    // as `aNormal` in the sprite and depth shaders, do no harm.
    glBindAttribLocation(s.program.get(), kPosition, "aPosition");
    glBindAttribLocation(s.program.get(), kNormal, "aNormal");
    glBindAttribLocation(s.program.get(), kUv, "aUv");
    glBindAttribLocation(s.program.get(), kColor, "aColor");
    // A shader that did not compile makes the link fail; which one it was is asked only then.
    glLinkProgram(s.program.get());
    return s;
}

// Takes `s` by value, so its handles delete the shaders on every return, and the program too on
// failure. Reading the link status is what makes the caller wait for the driver.
std::optional<GlProgram> GlProgram::finish(Started s, std::string* error) {
    GLint ok = GL_FALSE;
    glGetProgramiv(s.program.get(), GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        std::optional<std::string> why = compileError(s.vertex.get(), "vertex");
        if (!why) why = compileError(s.fragment.get(), "fragment");
        if (!why) why = "link: " + programLog(s.program.get());
        if (error) *error = *why;
        return std::nullopt;
    }
    // A shader still attached is only marked for deletion. Once detached, both really go when `s`
    // does, while the program keeps its linked code.
    glDetachShader(s.program.get(), s.vertex.get());
    glDetachShader(s.program.get(), s.fragment.get());
    return GlProgram(std::move(s.program));
}

// A result of −1 is cached as well, so an absent uniform is asked for only once.
GLint GlProgram::location(const char* name) {
    auto it = locations_.find(name);
    if (it == locations_.end()) it = locations_.emplace(name, glGetUniformLocation(id_.get(), name)).first;
    return it->second;
}

}  // namespace backends::sdl
