// ImageLoader: the close-button check, the request's value, the progress numbers of a scene load
// and of a download from a slow loopback server, the full-screen picture and its close button.
#include "promo/imageloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/device/trace_native_bridge.h"
#include "backends/net/curl_http_client.h"
#include "backends/sdl/png_writer.h"
#include "backends/sdl/picture_file_decoder.h"
#include "engine/media/threaded_picture_decodes.h"
#include "loopback.h"
#include "picture_server.h"
#include "engine_api/engine.h"
#include "platform/screen.h"
#include "engine_api/ui.h"
#include "temp_folder.h"
#include "test_world.h"

namespace {

namespace ui = engine::ui;

/// Named taps and screen taps the test queues for the next frame.
class QueuedInput final : public engine::InputSource {
public:
    // The test fills both lists between frames through LoaderWorld::input, and poll() empties
    // them.
    std::vector<std::string> namedTaps;
    std::vector<engine::Vec2> screenTaps;
    // Clearing both lists after handing them over makes each queued tap count for a single poll;
    // left in place, one tap would repeat on each later frame.
    void poll(engine::Input& input, const engine::Time&) override {
        for (auto& name : namedTaps) input.tapButton(name);
        for (auto p : screenTaps) input.tapScreen(p);
        namedTaps.clear();
        screenTaps.clear();
    }
};

/// A PNG of `width` × `height` noisy pixels (noise keeps the file large enough to come in parts).
std::string pngBytes(int width, int height) {
    // Four channels per pixel: 96 × 64 gives 24,576 bytes.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4));
    // A fixed seed gives the same pixels for the same size on each run, so the expected sizes and
    // progress steps do not vary between runs.
    std::uint32_t seed = 12345;
    for (auto& channel : rgba) {
        // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on each
        // platform. The next line takes the top byte because the low bits of such a generator
        // repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        channel = static_cast<std::uint8_t>(seed >> 24);
    }
    testsupport::TempFolder folder("weighin-menu-png");
    const auto path = (folder.path() / "menu.png").string();
    // Throws because gtest's ASSERT macros need a function returning void, and this one returns
    // the bytes.
    if (!backends::sdl::writePng(path, width, height, rgba)) throw std::runtime_error("cannot write the test PNG");
    std::ifstream in(path, std::ios::binary);
    // The string is built before the locals are destroyed, so the stream and the temporary folder
    // are still there while the file is read.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A world with the UI, a screen, HTTP, picture decodes (taken in the frame after their
/// request) and the native stand-in, and a scene
/// holding one menu-ad canvas as the game's content builds it.
class LoaderWorld {
public:
    explicit LoaderWorld(int screenWidth = 1080) : screen(screenWidth, 1920, engine::ScreenOrientation::Portrait) {
        // The world takes ownership of the input source; the raw pointer kept in `input` lets
        // tests queue taps and is valid for as long as the world keeps that source.
        auto queued = std::make_unique<QueuedInput>();
        input = queued.get();
        world.setInputSource(std::move(queued));
        // The world is given plain addresses of this object's members, so the screen, HTTP client,
        // decoder and decode queue are declared ahead of the world and destroyed after it.
        world.provide<engine::Screen>(&screen);
        world.provide<engine::HttpClient>(&http);
        world.provide<engine::ImageDecoder>(&decoder);
        world.provide<engine::PictureDecodes>(&decodes);
        world.provide<engine::NativeBridge>(&native);
        // Both queues are pumped once per frame in the input phase, replies before decodes, so
        // nothing arrives from the network or the decoder unless the test steps the world.
        world.addSystem(engine::FramePhase::Input, [this] {
            http.poll();
            decodes.poll();
        });
        // Built last, once the services above are registered in the world.
        uiSystem.emplace(world);
    }
    // The UI system is built from the world, so it is taken down explicitly before the members are
    // destroyed.
    ~LoaderWorld() { uiSystem.reset(); }

    /// Builds the scene; `configure` sets the loader's fields before its hooks run.
    ImageLoader& load(std::function<void(ImageLoader&)> configure = {}) {
        // `configure` is captured by value because the world stores the builder, while the
        // caller's argument ends with load().
        world.registerScene(0, "menu", [this, configure](engine::World& w) {
            ui::Canvas& canvas = ui::createCanvas(w, "ImageLoader");
            engine::Object& root = canvas.object();
            bar = &ui::createPanel(w, "ProgressBar", root, ui::RectLayout::at({0.5f, 0.85f}, {}, {780, 36})).object();
            // A scale other than one lets the progress test notice if the loader ever writes to
            // the bar's own scale.
            bar->setLocalScale({2, 1, 1});
            fill = &ui::createPanel(w, "fillBar", *bar, ui::RectLayout::stretch());
            fill->type = ui::ImageType::Filled;
            status = &w.createObject("ProgressStatus", bar).addComponent<ui::Text3D>();
            // Adding the component does not yet run its hooks: they run in the first step. The
            // fields below can therefore be set afterwards, and tests step once before they use
            // the loader.
            loader = &root.addComponent<ImageLoader>();
            loader->ProgressBar = bar;
            loader->fillBar = fill;
            loader->ProgressStatus = status;
            loader->menuAdParent = &root;
            ui::GuiStyle close;
            // The default style has a picture, so the close-button check passes and adds no error
            // line to tests about other things.
            close.normal.background = engine::Sprite::whole(engine::Texture::filled(8, 8, {255, 0, 0, 255}));
            loader->closeBtn = close;
            // Runs after the defaults so that a test can replace any of them, such as closeBtn or
            // menuLevelLoadTime.
            if (configure) configure(*loader);
        });
        // Runs the builder at once, which is what sets `loader` before the return below
        // dereferences it.
        world.loadSceneNow(0);
        return *loader;
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.step(testworld::kStep);
    }
    /// Steps until `done` holds, waiting briefly for network activity before each frame.
    bool stepUntil(const std::function<bool()>& done, int frames = 3000) {
        // The condition is tested before each frame, so no frame runs if it already holds. With
        // the default 3000 frames and waits of up to 5 ms, the waiting adds up to about 15 seconds
        // before giving up.
        for (int i = 0; i < frames && !done(); ++i) {
            http.waitForActivity(std::chrono::milliseconds(5));
            step();
        }
        return done();
    }
    std::vector<std::string> logLines(const std::string& level) {
        std::vector<std::string> lines;
        for (const auto& line : world.trace().linesOf("log"))
            if (line["level"] == level) lines.push_back(line["msg"]);
        return lines;
    }
    // Read from the trace rather than from the text object, so values shown between two checks are
    // found too, in the order they were written.
    std::vector<std::string> percentages() {
        std::vector<std::string> texts;
        for (const auto& line : world.trace().linesOf("text"))
            if (line["obj"] == "ProgressStatus") texts.push_back(line["text"]);
        return texts;
    }
    std::optional<ui::UiDrawItem> drawnPicture() {
        // Draw items may have no object, hence the null check before the name is read.
        for (const auto& item : uiSystem->drawList())
            if (item.object && item.object->name() == "menuImg") return item;
        return std::nullopt;
    }

    engine::Screen screen;  // outlives the world
    backends::CurlHttpClient http;
    backends::sdl::PictureFileDecoder decoder;
    // Holds on to `decoder`, so it must be declared after it.
    engine::ThreadedPictureDecodes decodes{decoder, {.polls = 1}};
    testworld::TestWorld test_{testworld::Setup{}};
    engine::World& world = *test_;
    backends::TraceNativeBridge native{world.trace(), world.log()};
    // Optional so that it can be created in the constructor's body, after the services are in
    // place.
    std::optional<ui::UiSystem> uiSystem;
    QueuedInput* input = nullptr;
    engine::Object* bar = nullptr;
    ui::Image* fill = nullptr;
    ui::Text3D* status = nullptr;
    ImageLoader* loader = nullptr;
};

// Compared for equality with the logged line, so it must match the loader's text letter for
// letter.
const char* kWarning = "Hello...Pls add Close button image to the CloseBtn style in ImageLoader";

TEST(ImageLoader, CloseButtonCheckWarnsOnlyWithoutAPicture) {
    struct Case {
        const char* name;
        std::function<void(ImageLoader&)> style;
        bool warns;
    };
    const Case cases[] = {
        {"style with a picture", {}, false},
        {"style without a picture", [](ImageLoader& l) { l.closeBtn = ui::GuiStyle{}; }, true},
        {"no style", [](ImageLoader& l) { l.closeBtn.reset(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderWorld w;
        ImageLoader& loader = w.load([&](ImageLoader& l) {
            l.nativeClassName = "com.example.passmsg.MainActivity";
            l.nativeMessageMethod = "showToastMessage";
            // The first case leaves this function empty to keep the default style; calling an
            // empty std::function would throw.
            if (c.style) c.style(l);
        });
        // `mee` is static, so in the second and third case this also checks that the loader of the
        // previous, destroyed world no longer shows through it.
        EXPECT_FALSE(ImageLoader::mee) << "set when it first becomes active";
        w.step();
        EXPECT_EQ(ImageLoader::mee.get(), &loader);
        const auto native = w.world.trace().linesOf("native");
        if (c.warns) {
            EXPECT_EQ(w.logLines("error"), std::vector<std::string>{kWarning});
            ASSERT_EQ(native.size(), 1u);
            EXPECT_EQ(native[0]["class"], "com.example.passmsg.MainActivity");
            EXPECT_EQ(native[0]["method"], "showToastMessage");
            EXPECT_EQ(native[0]["text"], "Check: Close Button In ImageLoader.");
        } else {
            EXPECT_TRUE(w.logLines("error").empty());
            EXPECT_TRUE(native.empty());
        }
        // `native` is a copy taken after the first frame, so comparing sizes shows whether later
        // frames added a message.
        w.step(3);
        EXPECT_EQ(w.world.trace().linesOf("native").size(), native.size()) << "only at the first activation";
    }
}

TEST(ImageLoader, RequestValueMustReadAsOne) {
    struct Case {
        const char* value;
        const char* image;
        bool downloads;
        bool noMenuAd;
    };
    // There are three outcomes, hence two flags: a request, the "no menu ad" line, or neither,
    // when the value is one but the address is too short. Blanks and a plus sign around the 1 are
    // accepted, while "1.0" is not, and 99999999999, beyond a 32-bit int, counts as not one.
    const Case cases[] = {
        {"1", "http://127.0.0.1:9/menu.png", true, false},
        {" +1 ", "http://127.0.0.1:9/menu.png", true, false},
        {"1", "ab", false, false},  // an address of two characters asks for nothing
        {"1", "", false, false},
        {"0", "http://127.0.0.1:9/menu.png", false, true},
        {"2", "http://127.0.0.1:9/menu.png", false, true},
        {"yes", "http://127.0.0.1:9/menu.png", false, true},
        {"1.0", "http://127.0.0.1:9/menu.png", false, true},
        {"99999999999", "http://127.0.0.1:9/menu.png", false, true},
        {"", "http://127.0.0.1:9/menu.png", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.value + "\" " + c.image);
        LoaderWorld w;
        ImageLoader& loader = w.load();
        w.step();
        loader.loadImageForMenuAd(c.value, c.image);
        // Checked without a further step: the request's trace line is written during the call, so
        // nobody has to answer at that address.
        EXPECT_EQ(w.world.trace().linesOf("http").size(), c.downloads ? 1u : 0u);
        const auto info = w.logLines("info");
        EXPECT_EQ(info, c.noMenuAd ? std::vector<std::string>{"quorv nomenu ad require.."} : std::vector<std::string>{});
    }
}

TEST(ImageLoader, NoMenuAdSchedulesTheMenuHookUnlessTheTimeIsZero) {
    LoaderWorld w;
    ImageLoader& loader = w.load();
    w.step();
    loader.loadImageForMenuAd("0", "");
    // Counts log lines of every level, so a stray warning or error would fail here too.
    EXPECT_EQ(w.world.trace().linesOf("log").size(), 1u);
    w.step(61);  // the empty hook runs after a second and changes nothing
    EXPECT_TRUE(loader.isActiveAndEnabled());

    LoaderWorld none;
    ImageLoader& quiet = none.load([](ImageLoader& l) { l.menuLevelLoadTime = 0; });
    none.step();
    quiet.loadImageForMenuAd("abc", "");
    // The line is logged with a zero time as well, and text that is not a number takes the same
    // path as "0".
    EXPECT_EQ(none.logLines("info"), std::vector<std::string>{"quorv nomenu ad require.."});
}

TEST(ImageLoader, SceneLoadProgressIsShownWithItsFactor) {
    struct Case {
        float progress;
        float fill;
        const char* text;
    };
    // The numbers follow a factor of 1.15 with a cap at one: 0.87 gives 1.0005, held at 1.0, and
    // 0.5 gives 0.575. The percentage is cut, not rounded, so 57.5 shows as 57%.
    for (const Case c : {Case{0.87f, 1.0f, "100%"}, Case{0.5f, 0.575f, "57%"}, Case{0.0f, 0.0f, "0%"},
                         Case{0.2f, 0.23f, "23%"}}) {
        SCOPED_TRACE(c.progress);
        LoaderWorld w;
        w.load();
        w.step();
        // No real scene load runs; the test hands the loader a load object with its progress
        // already set.
        auto load = std::make_shared<engine::AsyncLoad>();
        load->progress = c.progress;
        w.loader->AsyncOperationObj = load;
        w.step();
        EXPECT_NEAR(w.fill->fillAmount(), c.fill, 1e-6);
        EXPECT_EQ(w.status->text(), c.text);
        std::ostringstream expected;
        // The log carries the raw progress, before the factor, in the stream's default float
        // format: 0.87, not 1.
        expected << "---- loading progres status::" << c.progress;
        EXPECT_EQ(w.logLines("info").back(), expected.str());
        EXPECT_EQ(w.bar->localScale(), (engine::Vec3{2, 1, 1})) << "the bar's own scale is never written";
    }
}

TEST(ImageLoader, DownloadMovesTheBarPartByPart) {
    const std::string picture = pngBytes(96, 64);
    ASSERT_GT(picture.size(), 4000u);
    // The picture goes out in four parts, each held back until release(), so the test decides how
    // far the download has come.
    testsupport::PictureServer server("/imgads/menu.png", picture, 4, true);
    LoaderWorld w;
    ImageLoader& loader = w.load();
    w.step();
    loader.loadImageForMenuAd("1", server.url());
    w.step();
    EXPECT_TRUE(loader.isDownloading());
    EXPECT_EQ(w.fill->fillAmount(), 0.0f) << "nothing received yet";

    std::vector<float> fills{w.fill->fillAmount()};
    // Three of the four parts are released here; the last one ends the download and is handled
    // after the loop.
    for (std::size_t part = 0; part < 3; ++part) {
        server.release();
        const std::size_t expected = server.bytesThrough(part);
        ASSERT_TRUE(w.stepUntil([&] {
            // The small margin absorbs float rounding between this division and the loader's own.
            return w.fill->fillAmount() >= static_cast<float>(expected) / static_cast<float>(picture.size()) - 1e-6f;
        })) << "part " << part;
        EXPECT_TRUE(loader.isDownloading());
        EXPECT_FALSE(loader.menuPicture()) << "no picture before the whole file is there";
        fills.push_back(w.fill->fillAmount());
    }
    server.release();
    ASSERT_TRUE(w.stepUntil([&] { return !loader.isDownloading(); }));
    // Decodes are taken in the frame after their request, so one more frame runs before the
    // picture and the full bar are checked.
    w.step();
    fills.push_back(w.fill->fillAmount());

    // The bar moved through every part to full, and the percentage followed it.
    ASSERT_EQ(fills.size(), 5u);
    for (std::size_t i = 1; i < fills.size(); ++i) EXPECT_GT(fills[i], fills[i - 1]) << i;
    EXPECT_NEAR(fills[2], 0.5f, 0.01f);
    EXPECT_EQ(fills.back(), 1.0f);
    const auto texts = w.percentages();
    // At least one text for the start and one for each of the four parts; there may be more if a
    // frame sees a part half received.
    ASSERT_GE(texts.size(), 5u);
    EXPECT_EQ(texts.front(), "0%");
    EXPECT_EQ(texts.back(), "100%");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "50%"), texts.end());

    // The picture covers the screen, its close button at the top right.
    ASSERT_TRUE(loader.menuPicture());
    const auto drawn = w.drawnPicture();
    ASSERT_TRUE(drawn);
    // A 96 × 64 picture fills the whole portrait screen, so it is stretched without keeping its
    // proportions; the texture below keeps its own width.
    EXPECT_EQ(drawn->rect, (ui::Rect{0, 0, 1080, 1920}));
    ASSERT_TRUE(drawn->sprite);
    EXPECT_EQ(drawn->sprite->texture()->width(), 96);
    const auto http = w.world.trace().linesOf("http");
    // A finished download leaves two trace lines, one for the request and one for its outcome, so
    // index 1 is the outcome.
    ASSERT_EQ(http.size(), 2u);
    EXPECT_EQ(http[1]["outcome"], "ok");
    EXPECT_EQ(http[1]["bytes"], picture.size());
}

TEST(ImageLoader, CloseButtonSitsOnItsSideAndClosesByAScriptedTap) {
    const std::string picture = pngBytes(32, 48);
    testsupport::PictureServer server("/menu.png", picture, 1, false);
    struct Case {
        int width;
        bool left;
        ui::Rect rect;
    };
    // The expected values fit whole-number division: the side is width / 15 and the left x is
    // width / 12, so 1000 gives 66 and 83. On the right, x is the width minus that same inset:
    // 1000 − 83 = 917.
    for (const Case c : {Case{1080, false, {990, 10, 72, 72}}, Case{1080, true, {90, 10, 72, 72}},
                         Case{1000, false, {917, 10, 66, 66}}, Case{1000, true, {83, 10, 66, 66}}}) {
        SCOPED_TRACE(std::to_string(c.width) + (c.left ? " left" : " right"));
        LoaderWorld w(c.width);
        ImageLoader& loader = w.load([&](ImageLoader& l) { l.closeButtonIsLeftSide = c.left; });
        w.step();
        EXPECT_TRUE(w.uiSystem->immediateButtons().empty()) << "no button without a picture";
        loader.loadImageForMenuAd("1", server.url());
        // Waits for the picture rather than the end of the transfer, because the button appears
        // with the picture.
        ASSERT_TRUE(w.stepUntil([&] { return loader.menuPicture() != nullptr; }));
        w.step();
        ASSERT_EQ(w.uiSystem->immediateButtons().size(), 1u);
        const ui::ImmediateButton& button = w.uiSystem->immediateButtons()[0];
        EXPECT_EQ(button.rect, c.rect);
        EXPECT_EQ(button.text, "");
        EXPECT_TRUE(button.style.normal.background) << "drawn in the close-button style";

        // The button has no text to be named by, so the tap uses the name of the canvas object
        // that carries the loader.
        w.input->namedTaps.push_back("ImageLoader");
        w.step(2);
        EXPECT_FALSE(loader.menuPicture());
        EXPECT_FALSE(loader.enabled()) << "closing stops the component";
        EXPECT_FALSE(w.drawnPicture());
        EXPECT_TRUE(w.uiSystem->immediateButtons().empty());
        // Two frames ran but one tap is traced, as the queue was emptied by the first poll.
        ASSERT_EQ(w.world.trace().linesOf("tap").size(), 1u);
    }
}

TEST(ImageLoader, FailedOrUnreadableDownloadsShowNothing) {
    testsupport::PictureServer server("/menu.png", "this is not a picture", 1, false);
    // An error reply is a failed download even when its body is a good picture.
    testsupport::PictureServer failing("/menu.png", pngBytes(8, 8), 1, false, "500 Internal Server Error");
    struct Case {
        std::string url;
        std::string error;
    };
    // Four ways to fail: a missing address, a refused connection, a reply that arrives but cannot
    // be decoded, which has its own message, and an error status with a good picture as its body.
    const Case cases[] = {
        {server.missingUrl(), "quorv pic png NOT loaded IO=" + server.missingUrl()},
        {"http://127.0.0.1:" + std::to_string(testsupport::closedLoopbackPort()) + "/menu.png", "quorv pic png NOT loaded IO="},
        {server.url(), "menu ad picture not shown: "},
        {failing.url(), "quorv pic png NOT loaded IO=" + failing.url()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        LoaderWorld w;
        ImageLoader& loader = w.load();
        w.step();
        loader.loadImageForMenuAd("1", c.url);
        ASSERT_TRUE(w.stepUntil([&] { return !loader.isDownloading(); }));
        // The unreadable reply fails in decoding, after the transfer has ended, so its error needs
        // this further frame.
        w.step();
        const auto errors = w.logLines("error");
        // Exactly one error per failure; the default close-button picture keeps the start-up
        // warning out of this count.
        ASSERT_EQ(errors.size(), 1u);
        // Compared by prefix, since for the refused connection the case lists just the fixed start
        // of the message.
        EXPECT_TRUE(errors[0].starts_with(c.error)) << errors[0];
        EXPECT_FALSE(loader.menuPicture());
        EXPECT_TRUE(w.uiSystem->immediateButtons().empty());
        // Unlike closing by tap, a failed download leaves the component enabled.
        EXPECT_TRUE(loader.enabled());
    }
}

}  // namespace
