// Programs handed to the driver together and waited for afterwards: each one that does not build
// names the step that failed with the compiler's own words, and the sound ones among them still
// build and draw.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "backends/sdl/gl_program.h"
#include "gl_world.h"

namespace sdltest {
namespace {

using backends::sdl::GlProgram;

const char* const kVertex = "in vec3 aPosition;\nout vec2 vUv;\nvoid main() { vUv = aPosition.xy; gl_Position = vec4(aPosition, 1.0); }\n";
const char* const kFragment = "in vec2 vUv;\nout vec4 fragColor;\nvoid main() { fragColor = vec4(vUv, 0.0, 1.0); }\n";

class Programs : public GlWorld,
                 public ::testing::WithParamInterface<backends::sdl::GlDialect> {
protected:
    void SetUp() override { open(kWidth, kHeight, GetParam()); }
};

TEST_P(Programs, StartedTogetherEachReportsItsOwnFailure) {
    struct Case {
        const char* name;
        const char* vertex;
        const char* fragment;
        const char* error;  // how the error begins; null for a program that builds
    };
    const std::vector<Case> cases = {
        {"sound", kVertex, kFragment, nullptr},
        {"vertex", "void main() { gl_Position = undeclared; }\n", kFragment, "vertex shader: "},
        {"sound between", kVertex, kFragment, nullptr},
        // Both broken: the vertex shader is named, as it comes first.
        {"both", "void main() { oops }\n", "void main() { oops }\n", "vertex shader: "},
        {"fragment", kVertex, "out vec4 fragColor;\nvoid main() { fragColor = undeclared; }\n", "fragment shader: "},
        // Each compiles, but the fragment shader takes what the vertex shader hands on as another type.
        {"link", kVertex, "in vec3 vUv;\nout vec4 fragColor;\nvoid main() { fragColor = vec4(vUv, 1.0); }\n", "link: "},
    };
    std::vector<GlProgram::Started> started;
    for (const Case& c : cases) started.push_back(GlProgram::start(GetParam(), c.vertex, c.fragment));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        std::string error;
        std::optional<GlProgram> program = GlProgram::finish(std::move(started[i]), &error);
        if (!c.error) {
            ASSERT_TRUE(program.has_value()) << c.name << ": " << error;
            EXPECT_NE(program->id(), 0u) << c.name;
            EXPECT_TRUE(error.empty()) << c.name << ": " << error;
            GLint linked = GL_FALSE;
            glGetProgramiv(program->id(), GL_LINK_STATUS, &linked);
            EXPECT_EQ(linked, GL_TRUE) << c.name;
            // Its attribute slots were bound before the link.
            EXPECT_EQ(glGetAttribLocation(program->id(), "aPosition"), static_cast<GLint>(backends::sdl::kPosition)) << c.name;
        } else {
            EXPECT_FALSE(program.has_value()) << c.name;
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
            EXPECT_GT(error.size(), std::string(c.error).size()) << c.name << ": the compiler's words are missing";
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(BothDialects, Programs,
                         ::testing::Values(backends::sdl::GlDialect::Desktop330, backends::sdl::GlDialect::Es300),
                         [](const ::testing::TestParamInfo<backends::sdl::GlDialect>& info) {
                             return info.param == backends::sdl::GlDialect::Es300 ? "OpenGlEs3" : "OpenGl33";
                         });

}  // namespace
}  // namespace sdltest
