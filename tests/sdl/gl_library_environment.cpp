// Keeps SDL's video subsystem and the OpenGL library loaded for the whole test run. Each test
// opens and closes its own window; without this SDL would unload Mesa after every test, and
// what Mesa keeps in its globals would be reported as leaked (by then from unnamed code).
// The tests also keep SDL off the desktop's message bus, which they do not need, and keep the
// software GL driver on the calling thread (see below).
#include <cstdlib>

#include <SDL.h>
#include <gtest/gtest.h>

namespace sdltest {
namespace {

class GlLibrary : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        // The leak checker of the sanitizer build stops every thread of the process at exit to
        // read its stack, and it can crash doing so while the software driver's idle worker
        // threads are there (more often on a small or busy machine). Rendering on the calling
        // thread draws the same pixels, with no driver threads to stop: no rasteriser or
        // compute workers, no shader-cache writer, no GL command thread. The programs the tests
        // start inherit this. Set before the library creates its first screen, which reads it.
        setenv("LP_NUM_THREADS", "0", 1);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        setenv("mesa_glthread", "false", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
    }
};

[[maybe_unused]] ::testing::Environment* const kGlLibrary = ::testing::AddGlobalTestEnvironment(new GlLibrary);

}  // namespace
}  // namespace sdltest
