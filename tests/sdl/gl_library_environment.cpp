// Keeps SDL's video subsystem and the OpenGL library loaded for the whole test run. Each test
// opens and closes its own window; without this SDL would unload Mesa after every test, and
// what Mesa keeps in its globals would be reported as leaked (by then from unnamed code).
// The tests also keep SDL off the desktop's message bus, which they do not need.
#include <cstdlib>

#include <SDL.h>
#include <gtest/gtest.h>

namespace sdltest {
namespace {

class GlLibrary : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
    }
};

[[maybe_unused]] ::testing::Environment* const kGlLibrary = ::testing::AddGlobalTestEnvironment(new GlLibrary);

}  // namespace
}  // namespace sdltest
