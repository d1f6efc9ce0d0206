// A linked shader program made from a vertex and a fragment body, with the dialect's first
// lines put in front, and its uniform locations looked up once.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "backends/sdl/gl_counters.h"
#include "backends/sdl/gl_dialect.h"
#include "backends/sdl/gl_handles.h"
#include "backends/sdl/gl_math.h"

namespace backends::sdl {

/// Attribute slots shared by every program (bound before linking).
enum AttributeSlot : GLuint { kPosition = 0, kNormal = 1, kUv = 2, kColor = 3 };

class GlProgram {
public:
    /// A program handed to the driver to compile and link, not yet asked how that went.
    struct Started {
        GlShaderId vertex;
        GlShaderId fragment;
        GlProgramId program;
    };

    /// Hands both shaders and the link to the driver without waiting for them: several programs
    /// started one after another build side by side where the driver can, and the caller waits
    /// once, in `finish`, instead of after every step.
    static Started start(GlDialect dialect, const std::string& vertexBody, const std::string& fragmentBody);
    /// Waits for a started program; returns nothing, with the compiler's log in `error`, when a
    /// shader does not compile or the program does not link.
    static std::optional<GlProgram> finish(Started started, std::string* error);
    /// Compiles and links; returns nothing, with the compiler's log in `error`, on failure.
    static std::optional<GlProgram> build(GlDialect dialect, const std::string& vertexBody,
                                          const std::string& fragmentBody, std::string* error) {
        return finish(start(dialect, vertexBody, fragmentBody), error);
    }

    GLuint id() const { return id_.get(); }
    void use() const {
        glUseProgram(id_.get());
        if (counters_) {
            ++counters_->stateChanges;
            counters_->programsUsed |= bit_;
        }
    }
    /// Counts this program's binds into `counters` as program number `index` (0..31).
    void countInto(GlCounters* counters, int index) {
        counters_ = counters;
        bit_ = 1u << (index & 31);
        if (counters_) ++counters_->programsCompiled;
    }

    /// The location of a uniform (−1 when the program has none of that name, which GL ignores).
    GLint location(const char* name);
    void set(const char* name, float v) { glUniform1f(location(name), v); }
    void set(const char* name, int v) { glUniform1i(location(name), v); }
    void set(const char* name, engine::Vec2 v) { glUniform2f(location(name), v.x, v.y); }
    void set(const char* name, engine::Vec3 v) { glUniform3f(location(name), v.x, v.y, v.z); }
    void set(const char* name, engine::Color c) { glUniform4f(location(name), c.r, c.g, c.b, c.a); }
    void set(const char* name, float x, float y, float z, float w) { glUniform4f(location(name), x, y, z, w); }
    void set(const char* name, const Mat4& m) { glUniformMatrix4fv(location(name), 1, GL_FALSE, m.m.data()); }
    void set(const char* name, const Mat3& m) { glUniformMatrix3fv(location(name), 1, GL_FALSE, m.m.data()); }

private:
    explicit GlProgram(GlProgramId id) : id_(std::move(id)) {}
    GlProgramId id_;
    std::map<std::string, GLint, std::less<>> locations_;
    GlCounters* counters_ = nullptr;
    std::uint32_t bit_ = 0;
};

}  // namespace backends::sdl
