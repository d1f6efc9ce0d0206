// The game's page (web build): the same windowed game as `weighin play`, its options from the
// page's address, drawn with WebGL2 (OpenGL ES 3.0), its frames on the browser's animation frame,
// sharing and vibrating through the browser.
#include <exception>
#include <iostream>
#include <memory>

#include <CLI/CLI.hpp>

#include "app/play_session.h"
#include "backends/sdl/sdl_window.h"
#include "backends/web/page_host.h"
#include "backends/web/web_gl_context.h"
#include "backends/web/web_haptics.h"
#include "backends/web/web_share.h"
#include "engine_api/trace.h"
#include "engine_api/world.h"
#include "platform/haptics.h"
#include "platform/native_share.h"

int main(int argc, char** argv) {
    CLI::App cli{"Weigh-In Run (web)"};
    app::PlayOptions play;
    bool trace = false;
    cli.add_option("--studio", play.studio, "Address of the studio's server");
    cli.add_option("--seed", play.seed, "Seed of the random generator");
    cli.add_flag("--editor", play.editor, "Write development log lines");
    cli.add_flag("--autopilot", play.autopilot, "Let the autopilot play");
    cli.add_flag("--trace", trace, "Write the game's trace lines to the browser's console");
    CLI11_PARSE(cli, argc, argv);
    play.data = backends::web::kStoredFolder;

    backends::sdl::WindowOptions window;
    window.dialect = backends::sdl::GlDialect::Es300;
    backends::web::askForPlainWebGlContext();
    std::unique_ptr<app::PlaySession> session;
    try {
        session = std::make_unique<app::PlaySession>(play, window);
    } catch (const std::exception& e) {
        std::cerr << "weighin page: " << e.what() << "\n";
        return 2;
    }
    app::PlaySession& game = *session;
    engine::World& world = game.world();
    std::string traceError;
    if (trace && !world.trace().openFile("/dev/stdout", &traceError)) world.log().error("page: " + traceError);
    // The browser's share sheet and vibration over the window's sheet and the trace's haptics,
    // which they fall back on and record to.
    engine::NativeShare* sheet = world.service<engine::NativeShare>();
    engine::Haptics* recorded = world.service<engine::Haptics>();
    std::unique_ptr<backends::web::WebShare> share;
    std::unique_ptr<backends::web::WebHaptics> haptics;
    if (sheet) {
        share = std::make_unique<backends::web::WebShare>(*sheet, world.log(), game.window().id());
        world.provide<engine::NativeShare>(share.get());
    }
    if (recorded) {
        haptics = std::make_unique<backends::web::WebHaptics>(*recorded);
        world.provide<engine::Haptics>(haptics.get());
    }
    backends::web::onFirstGesture([&game] { game.openSound(); });
    // The session and the backends live as long as the page: the loop below never hands back.
    backends::web::runOnAnimationFrames([&game] { return game.frame(); });
    session.release();
    share.release();
    haptics.release();
    return 0;
}
