// Assembly of the game's world: services are provided before any scene exists, and taken away
// after every object of the world is gone.
#include "app/game_world.h"

#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app_settings.h"
#include "backends/ads_sim/sim_network.h"
#include "backends/device/flag_app_lifecycle.h"
#include "backends/device/trace_haptics.h"
#include "backends/device/trace_native_bridge.h"
#include "backends/device/trace_native_share.h"
#include "backends/device/trace_url_opener.h"
#include "backends/sdl/lazy_image_decoder.h"
#include "backends/physics/bullet_physics.h"
#include "content/builtin_texts.h"
#include "content/game_scenes.h"
#include "content/splash_scene.h"
#include "engine/media/headless_audio_device.h"
#include "engine/media/threaded_picture_decodes.h"
#include "engine_api/audio.h"
#include "platform/haptics.h"
#include "engine_api/json_fields.h"
#include "engine_api/localization.h"
#include "platform/app_lifecycle.h"
#include "platform/native_bridge.h"
#include "platform/native_share.h"
#include "engine_api/object.h"
#include "engine_api/texture.h"
#include "engine_api/picture_decodes.h"
#include "platform/url_opener.h"
#include "engine_api/ui_system.h"

namespace app {

namespace {

// The shipped texts, or the table file a setting names (for translators); a named file that
// cannot be used stops the start. What the check found is kept in `problems`, for the log.
engine::TextTable loadTexts(const engine::Settings& settings, std::vector<std::string>& problems) {
    const std::string file = settings.value(engine::Localization::kTextsFileSetting);
    // The shipped table is checked by the tests; a failure there is a bug and goes up as it is.
    if (file.empty()) {
        const content::BuiltInTextTable& shipped = content::builtInTextTable();
        problems.insert(problems.end(), shipped.problems.begin(), shipped.problems.end());
        return shipped.table;
    }
    const char* key = engine::Localization::kTextsFileSetting.key;
    try {
        return engine::TextTable::fromJson(engine::readJsonFile(file), problems, file);
    } catch (const engine::FieldError& e) {
        engine::Settings::refuse(key, e.what());
    } catch (const std::invalid_argument& e) {
        engine::Settings::refuse(key, e.what());
    }
}

}  // namespace

GameWorld::GameWorld(engine::WorldOptions options, std::unique_ptr<engine::Prefs> prefs,
                             engine::Settings settings)
    : world_(std::make_unique<engine::World>(options, std::move(prefs), std::move(settings))),
      audio_(std::make_unique<engine::HeadlessAudioDevice>()),
      haptics_(std::make_unique<backends::TraceHaptics>(world_->trace())),
      native_(std::make_unique<backends::TraceNativeBridge>(world_->trace(), world_->log())) {
    world_->provide<engine::AudioDevice>(audio_.get());
    world_->provide<engine::Haptics>(haptics_.get());
    world_->provide<engine::NativeBridge>(native_.get());
    // The picture decoder is loaded with the first picture: a run without one never maps the codecs.
    decoder_ = std::make_unique<backends::sdl::LazyImageDecoder>();
    decodes_ = std::make_unique<engine::ThreadedPictureDecodes>(
        *decoder_, engine::ThreadedPictureDecodes::HandOver{.polls = kPictureFrames});
    urls_ = std::make_unique<backends::TraceUrlOpener>(world_->trace());
    share_ = std::make_unique<backends::TraceNativeShare>(world_->trace(), world_->log());
    lifecycle_ = std::make_unique<backends::FlagAppLifecycle>();
    world_->provide<engine::Screen>(&screen_);
    world_->provide<engine::ImageDecoder>(decoder_.get());
    world_->provide<engine::PictureDecodes>(decodes_.get());
    // In the input phase, like the HTTP replies: a picture taken in is there for the frame's hooks.
    decodeSystem_ = world_->addSystem(engine::FramePhase::Input, [this] { decodes_->poll(); }, "picture decodes");
    world_->provide<engine::UrlOpener>(urls_.get());
    world_->provide<engine::NativeShare>(share_.get());
    world_->provide<engine::AppLifecycle>(lifecycle_.get());
    physics_ = std::make_unique<backends::BulletPhysics>(*world_);
    ui_ = std::make_unique<engine::ui::UiSystem>(*world_);
    localization_ = std::make_unique<engine::Localization>(*world_, loadTexts(world_->settings(), textProblems_));
    if (const std::string code = world_->settings().value(engine::Localization::kLanguageSetting);
        !code.empty() && localization_->table().indexOf(code) < 0) {
        std::string known;
        for (const engine::Language& l : localization_->languages()) known += (known.empty() ? "" : ", ") + l.code;
        engine::Settings::refuse(engine::Localization::kLanguageSetting.key,
                                 "no language \"" + code + "\" (the game has " + known + ")");
    }
    if (world_->settings().has(kMouseSensitivitySetting.key))
        world_->input().setSensitivity(static_cast<float>(world_->settings().value(kMouseSensitivitySetting)));
}

GameWorld::~GameWorld() {
    // Objects first (their colliders and sources still reach the services as they go), then the
    // services (each takes itself off the world), then the world itself.
    world_->setInputSource(nullptr);
    std::vector<engine::Ref<engine::Object>> roots;
    for (engine::Object* o : world_->allObjects())
        if (!o->parent()) roots.emplace_back(o);
    for (auto& r : roots)
        if (engine::Object* o = r.get()) world_->destroyImmediate(*o);
    studio_.reset();
    localization_.reset();
    ui_.reset();
    physics_.reset();
    world_->provide<engine::AudioDevice>(nullptr);
    world_->provide<engine::Haptics>(nullptr);
    world_->provide<engine::NativeBridge>(nullptr);
    if (turnSystem_ != 0) world_->removeSystem(turnSystem_);
    world_->provide<engine::Screen>(nullptr);
    world_->removeSystem(decodeSystem_);
    world_->provide<engine::PictureDecodes>(nullptr);
    decodes_.reset();
    world_->provide<engine::ImageDecoder>(nullptr);
    world_->provide<engine::UrlOpener>(nullptr);
    world_->provide<engine::NativeShare>(nullptr);
    world_->provide<engine::AppLifecycle>(nullptr);
    world_.reset();
}

void GameWorld::takePicturesInWhenDecoded() {
    decodes_->setHandOver(engine::ThreadedPictureDecodes::HandOver{.polls = 0});
}

void GameWorld::applyLanguageSetting() {
    // Told at the start rather than when the world is made, so that a trace opened since has them.
    for (const std::string& p : std::exchange(textProblems_, {})) world_->log().error(p);
    const engine::Settings& settings = world_->settings();
    if (const std::string code = settings.value(engine::Localization::kLanguageSetting); !code.empty())
        localization_->setLanguage(code);
}

void GameWorld::startGame() {
    applyLanguageSetting();
    content::registerGameScenes(*world_);
    world_->loadSceneNow(content::kLoaderScene);
}

void GameWorld::enableStudio(const nlohmann::json& ads, bool waitForAdEvents, const HttpDecorator& decorate) {
    studio_ = std::make_unique<StudioServices>(*world_, ads, waitForAdEvents, decorate);
}

void GameWorld::followOrientation(const engine::Scenario& scenario) {
    if (scenario.orientation.empty() || turnSystem_ != 0) return;
    engine::World* w = world_.get();
    auto next = std::make_shared<std::size_t>(0);
    auto turns = std::make_shared<engine::Scenario>(scenario);
    turnSystem_ = world_->addSystem(engine::FramePhase::Input, [w, next, turns] {
        if (engine::Screen* screen = w->service<engine::Screen>())
            turns->applyTurns(*screen, w->time().time, *next);
    });
    // A turn at the start is in place before the first scene is laid out.
    if (engine::Screen* screen = w->service<engine::Screen>()) turns->applyTurns(*screen, 0, *next);
}

bool GameWorld::quitRequested() const { return lifecycle_->quitRequested(); }

bool GameWorld::fullScreenAdUp() const { return studio_ && studio_->ads().view().fullScreen.has_value(); }

void GameWorld::startApplication() {
    applyLanguageSetting();
    content::registerSplashScene(*world_);
    content::registerGameScenes(*world_);
    world_->loadSceneNow(content::kSplashScene);
}

}  // namespace app
