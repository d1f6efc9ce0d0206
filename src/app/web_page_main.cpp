// The game's page (web build): the same windowed game as `weighin play`, its options from the
// page's address, drawn with WebGL2 (OpenGL ES 3.0), its frames on the browser's animation frame,
// sharing and vibrating through the browser.
#include <exception>
#include <iostream>
#include <memory>

#include "app/page_arguments.h"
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
    app::PageArguments arguments;
    std::string argumentError;
    if (!app::readPageArguments(argc, argv, arguments, argumentError)) {
        std::cerr << "weighin page: " << argumentError << "\n";
        return 2;
    }
    app::PlayOptions& play = arguments.play;
    const bool trace = arguments.trace;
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
