// Keeps SDL's video subsystem and the OpenGL library loaded for the whole test run. Each test
// opens and closes its own window; without this SDL would unload Mesa after every test, and
// what Mesa keeps in its globals would be reported as leaked (by then from unnamed code).
// The tests also keep SDL off the desktop's message bus, which they do not need, and keep the
// software GL driver on the calling thread.
#include <cstdlib>

#include <SDL.h>
#include <gtest/gtest.h>

namespace sdltest {
namespace {

class GlLibrary : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        // The software driver renders on the calling thread: the same pixels, without a
        // rasteriser and a compute worker per core in every test process (eight at once on a
        // two-core machine), and with fewer threads for the sanitizer build's leak checker to
        // stop at exit. It reads this when it makes its first screen; the programs the tests
        // start inherit it. Its shader cache stays on: it spares each process the compiling.
        setenv("LP_NUM_THREADS", "0", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
    }
};

[[maybe_unused]] ::testing::Environment* const kGlLibrary = ::testing::AddGlobalTestEnvironment(new GlLibrary);

}  // namespace
}  // namespace sdltest
