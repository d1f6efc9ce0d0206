// Assembly of the headless world: services are provided before any scene exists, and taken away
// after every object of the world is gone.
#include "app/headless_world.h"

#include "app/studio_services.h"
#include "content/splash_scene.h"

#include <vector>

#include "backends/device/flag_app_lifecycle.h"
#include "backends/device/trace_haptics.h"
#include "backends/device/trace_url_opener.h"
#include "backends/sdl/sdl_image_decoder.h"
#include "backends/physics/bullet_physics.h"
#include "content/game_scenes.h"
#include "engine/media/headless_audio_device.h"
#include "platform/audio.h"
#include "platform/haptics.h"
#include "platform/app_lifecycle.h"
#include "platform/object.h"
#include "platform/texture.h"
#include "platform/url_opener.h"
#include "platform/ui_system.h"

namespace app {

// Builds a world with silent audio, haptics and a URL opener that write to the trace, physics and
// the UI, then starts it at the loader scene or at the splash. The constructor lends the world raw
// pointers to members, so the destructor withdraws them before the world goes. enableStudio and
// followOrientation belong between construction and the chosen start, so that services and screen
// are ready for the first scene.
HeadlessWorld::HeadlessWorld(engine::WorldOptions options, std::unique_ptr<engine::Prefs> prefs,
                             engine::Settings settings)
    : world_(std::make_unique<engine::World>(options, std::move(prefs), std::move(settings))),
      audio_(std::make_unique<engine::HeadlessAudioDevice>()),
      haptics_(std::make_unique<backends::TraceHaptics>(world_->trace())) {
    world_->provide<engine::AudioDevice>(audio_.get());
    world_->provide<engine::Haptics>(haptics_.get());
    decoder_ = std::make_unique<backends::sdl::SdlImageDecoder>();
    urls_ = std::make_unique<backends::TraceUrlOpener>(world_->trace());
    lifecycle_ = std::make_unique<backends::FlagAppLifecycle>();
    world_->provide<engine::Screen>(&screen_);
    world_->provide<engine::ImageDecoder>(decoder_.get());
    world_->provide<engine::UrlOpener>(urls_.get());
    world_->provide<engine::AppLifecycle>(lifecycle_.get());
    // Physics and UI get the world itself and take themselves off it when destroyed, so neither
    // has a provide call here or in the destructor.
    physics_ = std::make_unique<backends::BulletPhysics>(*world_);
    ui_ = std::make_unique<engine::ui::UiSystem>(*world_);
    if (world_->settings().has("input.mouseSensitivity"))
        world_->input().setSensitivity(static_cast<float>(world_->settings().getDouble("input.mouseSensitivity")));
}

HeadlessWorld::~HeadlessWorld() {
    // Objects first (their colliders and sources still reach the services as they go), then the
    // services (each takes itself off the world), then the world itself.
    world_->setInputSource(nullptr);
    // Roots are gathered before any is destroyed, so the walk over allObjects never meets a list
    // that is changing. Children are left out because they go with their parent.
    std::vector<engine::Ref<engine::Object>> roots;
    for (engine::Object* o : world_->allObjects())
        if (!o->parent()) roots.emplace_back(o);
    // Destroying one root may take another with it; its Ref then gives null and it is skipped.
    for (auto& r : roots)
        if (engine::Object* o = r.get()) world_->destroyImmediate(*o);
    // These three were built over the world by reference, so they go while it still exists, in the
    // reverse of their construction.
    studio_.reset();
    ui_.reset();
    physics_.reset();
    if (turnSystem_ != 0) world_->removeSystem(turnSystem_);
    world_->provide<engine::AudioDevice>(nullptr);
    world_->provide<engine::Haptics>(nullptr);
    world_->provide<engine::Screen>(nullptr);
    world_->provide<engine::ImageDecoder>(nullptr);
    world_->provide<engine::UrlOpener>(nullptr);
    world_->provide<engine::AppLifecycle>(nullptr);
    world_.reset();
}

void HeadlessWorld::startGame() {
    content::registerGameScenes(*world_);
    world_->loadSceneNow(content::kLoaderScene);
}

void HeadlessWorld::enableStudio(const nlohmann::json& ads, bool waitForAdEvents) {
    studio_ = std::make_unique<StudioServices>(*world_, ads, waitForAdEvents);
}

void HeadlessWorld::followOrientation(const engine::Scenario& scenario) {
    if (scenario.orientation.empty() || turnSystem_ != 0) return;
    engine::World* w = world_.get();
    // Shared by the call at time 0 below and the frame system, so a turn made at the start is not
    // made again on the first frame.
    auto next = std::make_shared<std::size_t>(0);
    // A copy, since the system outlives this call and the caller's scenario may not.
    auto turns = std::make_shared<engine::Scenario>(scenario);
    turnSystem_ = world_->addSystem(engine::FramePhase::Input, [w, next, turns] {
        // Looked up each frame, so a Screen provided later in place of screen_ is the one turned.
        if (engine::Screen* screen = w->service<engine::Screen>())
            turns->applyTurns(*screen, w->time().time, *next);
    });
    // A turn at the start is in place before the first scene is laid out.
    if (engine::Screen* screen = w->service<engine::Screen>()) turns->applyTurns(*screen, 0, *next);
}

bool HeadlessWorld::quitRequested() const { return lifecycle_->quitRequested(); }

void HeadlessWorld::startApplication() {
    content::registerSplashScene(*world_);
    content::registerGameScenes(*world_);
    world_->loadSceneNow(content::kSplashScene);
}

}  // namespace app
