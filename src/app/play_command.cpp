// `weighin play`: the windowed game, its frames in a loop paced by vsync, until the window closes.
#include "app/play_command.h"

#include <exception>
#include <iostream>

#include "app/play_session.h"
#include "backends/sdl/sdl_window.h"

namespace app {

int runPlay(const PlayOptions& o) {
    try {
        PlaySession session(o, backends::sdl::WindowOptions{});
        for (;;) {
            const PlaySession::Clock::time_point begin = PlaySession::Clock::now();
            if (!session.frame()) break;
            session.restAfterFrame(begin);
        }
        session.end();
        return 0;
    } catch (const backends::sdl::WindowUnavailable& e) {
        std::cerr << "weighin play: " << e.what() << "\n";
        return kNoWindow;
    } catch (const std::exception& e) {
        std::cerr << "weighin play: " << e.what() << "\n";
        return 2;
    }
}

}  // namespace app
