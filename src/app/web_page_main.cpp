// The game's page (web build): the same windowed game as `weighin play`, its options from the
// page's address, drawn with WebGL2 (OpenGL ES 3.0), its frames on the browser's animation frame.
#include <exception>
#include <iostream>
#include <memory>

#include <CLI/CLI.hpp>

#include "app/play_session.h"
#include "backends/sdl/sdl_window.h"
#include "backends/web/page_host.h"

int main(int argc, char** argv) {
    CLI::App cli{"Weigh-In Run (web)"};
    app::PlayOptions play;
    cli.add_option("--studio", play.studio, "Address of the studio's server");
    cli.add_option("--seed", play.seed, "Seed of the random generator");
    cli.add_flag("--editor", play.editor, "Write development log lines");
    cli.add_flag("--autopilot", play.autopilot, "Let the autopilot play");
    CLI11_PARSE(cli, argc, argv);
    play.data = backends::web::kStoredFolder;

    backends::sdl::WindowOptions window;
    window.dialect = backends::sdl::GlDialect::Es300;
    std::unique_ptr<app::PlaySession> session;
    try {
        session = std::make_unique<app::PlaySession>(play, window);
    } catch (const std::exception& e) {
        std::cerr << "weighin page: " << e.what() << "\n";
        return 2;
    }
    app::PlaySession& game = *session;
    backends::web::onFirstGesture([&game] { game.openSound(); });
    // The session lives as long as the page: the loop below never hands back.
    backends::web::runOnAnimationFrames([&game] { return game.frame(); });
    session.release();
    return 0;
}
