// The loader and game scene builders: which objects each scene holds and how their fields are set.
#include "content/game_scenes.h"

#include <memory>

#include "content/ad_hub.h"
#include "content/character.h"
#include "content/finish_stage.h"
#include "content/food_items.h"
#include "content/game_ui.h"
#include "content/level_layout.h"
#include "content/level_templates.h"
#include "content/promo_screens.h"
#include "content/scene_kit.h"
#include "content/screen_kit.h"
#include "game/camfollow.h"
#include "game/finish_framing.h"
#include "game/gamemanager.h"
#include "game/mainmanager.h"
#include "engine_api/audio.h"
#include "engine_api/camera.h"
#include "engine_api/engine.h"
#include "engine_api/mesh.h"
#include "engine_api/particles.h"
#include "engine_api/ui.h"
#include "shell/burst_show.h"
#include "shell/loadingscreen.h"
#include "shell/uimanager.h"

namespace content {

namespace {

using engine::Object;
namespace ui = engine::ui;

void buildCameraRig(engine::World& w) {
    Object& rig = w.createObject("camerarig");
    rig.setPosition({0, 1.8f, kCameraOffset.z});
    auto& follow = rig.addComponent<camfollow>();
    follow.offset = kCameraOffset;
    follow.smoothspeed = kCameraSmoothing;

    // First child: the level-complete confetti, shown and played by the dance.
    Object& confetti = w.createObject("confetti", &rig);
    confetti.setLocalPosition({0, 1.5f, 4.0f});
    auto& ps = confetti.addComponent<engine::ParticleSystem>();
    ps.duration = 2.0f;
    ps.bursts = {{0, 80}, {0.6f, 60}};
    ps.startLifetime = {1.2f, 2.0f};
    ps.startSpeed = {2.0f, 4.0f};
    ps.startSize = {0.05f, 0.1f};
    ps.spreadAngle = 60;
    ps.gravityModifier = 0.5f;
    ps.startColor = {1, 0.4f, 0.7f, 1};
    ps.maxParticles = 300;
    confetti.setActive(false);

    // The camera hangs from a pivot tipped up by as much as the camera itself starts tipped down:
    // the intro sees the scale straight on, and the run's tilt of the camera (18 degrees) looks
    // ahead along the track instead of at the ground under it.
    Object& pivot = w.createObject("camerapivot", &rig);
    pivot.setLocalEulerAngles({-kCameraPivotTilt, 0, 0});
    Object& cameraObject = w.createObject("Main Camera", &pivot);
    cameraObject.setLocalEulerAngles({kCameraPivotTilt, 0, 0});
    cameraObject.setTag(engine::Camera::kMainCameraTag);
    auto& cam = cameraObject.addComponent<engine::Camera>();
    cam.setBackgroundColor({0.55f, 0.8f, 1.0f, 1});
    cam.setClipPlanes(0.1f, 400);
    // From the finish on the camera backs away from the rig until the character and the display
    // are in view at the screen's shape and the body is clear of it.
    pivot.addComponent<FinishFraming>().camera = &cameraObject;
}

void buildMainmanager(engine::World& w, const std::shared_ptr<const SceneKit>& kit) {
    Object& o = w.createObject("Mainmanager");
    Object& musicObject = w.createObject("music", &o);
    auto& music = musicObject.addComponent<engine::AudioSource>();
    music.setLoop(true);
    Object& effectsObject = w.createObject("effects", &o);
    auto& effects = effectsObject.addComponent<engine::AudioSource>();

    auto& m = o.addComponent<Mainmanager>();
    const GameClips& clips = kit->assets().clips;
    m.musicaudiosource = &music;
    m.AS = &effects;
    m.bg = clips.bg;
    m.bg2 = clips.bg2;
    m.lc = clips.lc;
    m.lf = clips.lf;
    m.weightcheck = clips.weightcheck;
    m.buttonsound = clips.buttonsound;
    m.unlockfood = clips.unlockfood;
    m.PREFABS = levelPrefabs(kit);
    m.stages = {std::make_shared<engine::Template>(finishStageTemplate(kit))};
    m.spclfood = specialFoodTemplates(kit);
    m.cash = std::make_shared<engine::Template>(cashTemplate(kit));
    m.pathmat = kit->pathmat();
    m.sidepath = kit->sidepath();
    m.textures = kit->assets().trackTextures;
    m.colors = {kit->color("arch"), kit->color("sprinkle"), kit->color("gold"), kit->color("dragon")};
}

void buildGameScene(engine::World& w, const std::shared_ptr<const GameAssets>& assets) {
    auto kit = std::make_shared<const SceneKit>(assets);
    w.createObject("GAMEMANAGER").addComponent<GAMEMANAGER>();
    buildMainmanager(w, kit);
    buildRunner(w, kit);
    buildCameraRig(w);
    // The burst shakes the camera the player looks through.
    if (auto* burst = w.findObjectOfType<BurstShow>(true)) burst->camera = w.find("Main Camera");
    Object& pad = w.createObject("startpad");
    pad.setPosition({0, 0, -kStartPadLength});
    pad.addComponent<engine::MeshRenderer>(assets->startTrack, kit->pathmat());
    for (float side : {-1.0f, 1.0f}) {
        Object& kerb = w.createObject("kerb", &pad);
        kerb.setLocalPosition({side * (kTrackWidth / 2 + 0.1f), 0.05f, kStartPadLength / 2});
        kerb.setLocalScale({0.2f, 0.1f, kStartPadLength});
        kerb.addComponent<engine::MeshRenderer>(assets->cube, kit->sidepath());
    }
    Object& ground = w.createObject("ground");
    ground.setPosition({0, -0.02f, 110});
    ground.addComponent<engine::MeshRenderer>(engine::Mesh::plane({80, 320}, 1), kit->material("ground"));
    UIMANAGER& screens = buildGameUi(w);
    buildAdHub(w);
    Object* menu = screens.object().find("settings");
    Object* camera = w.find("Main Camera");
    if (screens.startpanel && menu && camera)
        buildGamePromotion(w, *screens.startpanel, *menu, *camera,
                           tallScreenPlaces(screens, kTallScreens, kTallScreenDrop));
}

void buildLoaderScene(engine::World& w) {
    ui::Canvas& canvas = ui::createCanvas(w, "LOADINGSCREEN");
    canvas.sortingOrder = 10;  // over the game scene's screens
    Object& root = canvas.object();
    auto& loader = root.addComponent<LOADINGSCREEN>();
    Object& panel =
        ui::createPanel(w, "loadingpanel", root, ui::RectLayout::stretch(), {0.1f, 0.12f, 0.2f, 1}).object();
    localLabel(w, "loadingtitle", panel, ui::RectLayout::at({0.5f, 0.42f}, {}, {900, 140}), "app.title", 100,
               {1, 0.85f, 0.2f, 1});
    ui::createPanel(w, "barback", panel, ui::RectLayout::at({0.5f, 0.6f}, {}, {800, 60}), {0.25f, 0.25f, 0.3f, 1});
    ui::Image& bar = ui::createPanel(w, "loadingbar", panel, ui::RectLayout::at({0.5f, 0.6f}, {}, {780, 44}),
                                     {0.3f, 0.85f, 0.4f, 1});
    bar.type = ui::ImageType::Filled;
    bar.fillMethod = ui::FillMethod::Horizontal;
    bar.setFillAmount(0);
    panel.setActive(false);
    loader.loadingpanel = &panel;
    loader.loadingbar = &bar;
}

}  // namespace

void registerGameScenes(engine::World& world) {
    // The generated meshes, textures and clips are made when the game scene is first built, not
    // at registration: the splash and the loader do not need them, and making them takes long
    // enough to hold back the first picture. Later builds of the scene share the same set.
    auto assets = std::make_shared<std::shared_ptr<const GameAssets>>();
    world.registerScene(kLoaderScene, "loader", buildLoaderScene);
    world.registerScene(kGameScene, "game", [assets](engine::World& w) {
        if (!*assets) *assets = makeGameAssets();
        buildGameScene(w, *assets);
    });
}

}  // namespace content
