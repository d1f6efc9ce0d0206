// The menu ad: the close-button check, the request, the picture download with its progress, the
// full-screen picture and its close button.
#include "promo/imageloader.h"

#include <algorithm>
#include <array>
#include <charconv>

#include <nlohmann/json.hpp>

#include "engine_api/log.h"
#include "platform/native_bridge.h"
#include "engine_api/texture.h"
#include "engine_api/trace.h"
#include "engine_api/ui_build.h"
#include "platform/screen.h"
#include "promo/http_trace.h"

namespace {

constexpr const char* kNativeClassKey = "menuAd.nativeClass";
constexpr const char* kNativeMethodKey = "menuAd.nativeMessageMethod";
constexpr const char* kLeftSideKey = "menuAd.closeButtonIsLeftSide";

// The shortest text that reads back as the same float ("0.87", "1"), as progress is logged.
std::string floatText(float value) {
    // to_chars writes no terminating NUL, so the string is cut at result.ptr. Its output does not
    // depend on the locale, so the decimal mark stays a point.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

// A fixed set of characters instead of std::isspace, which depends on the locale and is undefined
// for negative char values.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

// " +1 " is trimmed to "+1", loses its plus and gives 1. "1x" stops before the x, and an empty
// text has no digits, so both give 0.
int menuAdNumber(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    // from_chars accepts a leading minus but not a leading plus, so the plus is dropped by hand.
    if (text.starts_with('+')) text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The error code covers missing digits and values outside int; the end check rejects text left
    // over after the number.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
    return value;
}

nlohmann::json ImageLoader::defaultSettings() {
    const ImageLoader builtIn;
    return {
        {kNativeClassKey, builtIn.nativeClassName},
        {kNativeMethodKey, builtIn.nativeMessageMethod},
        {kLeftSideKey, builtIn.closeButtonIsLeftSide},
        {kMenuAdValueSetting.key, kMenuAdValueSetting.builtIn},
        {kMenuAdImageUrlSetting.key, kMenuAdImageUrlSetting.builtIn},
    };
}

ImageLoader::ImageLoader(const engine::Settings& settings) {
    if (settings.has(kNativeClassKey)) nativeClassName = settings.getString(kNativeClassKey);
    if (settings.has(kNativeMethodKey)) nativeMessageMethod = settings.getString(kNativeMethodKey);
    if (settings.has(kLeftSideKey)) closeButtonIsLeftSide = settings.getBool(kLeftSideKey);
}

void ImageLoader::awake() {
    if (ProgressBar) progressBarLocalScale = ProgressBar->localScale();
}

void ImageLoader::start() {
    // Set ahead of the early return below, so the reference is there whether or not the close
    // button is set up.
    mee = this;
    // Both the style and its normal background must be present. A missing one is only reported:
    // onGUI still draws the button, passing a null style when there is none.
    if (closeBtn && closeBtn->normal.background) return;
    engine::Log& log = world().log();
    log.error("Hello...Pls add Close button image to the CloseBtn style in ImageLoader");
    const std::string message = "Check: Close Button In ImageLoader.";
    if (engine::NativeBridge* bridge = world().service<engine::NativeBridge>()) {
        bridge->callStatic(nativeClassName, nativeMessageMethod, message);
    } else {
        log.error("no native bridge for " + nativeClassName + "." + nativeMessageMethod + ": " + message);
    }
}

void ImageLoader::loadImageForMenuAd(const std::string& menuAdVal, const std::string& imageToLoad) {
    // A wanted ad with an address of two characters or fewer ends here as well, without a download
    // and without the delayed hook.
    if (menuAdNumber(menuAdVal) == 1) {
        if (imageToLoad.size() > 2) startRoutine(LoadImage(imageToLoad));
        return;
    }
    world().log().info("quorv nomenu ad require..");
    if (menuLevelLoadTime != 0) invoke(&ImageLoader::loadmenusomedelay, static_cast<float>(menuLevelLoadTime));
}

// The menu hook a game with a menu scene would fill in; this game has none.
void ImageLoader::loadmenusomedelay() {}

engine::Routine ImageLoader::LoadImage(std::string imgg) {
    isShowingMenuAd = true;
    engine::HttpClient* http = world().service<engine::HttpClient>();
    if (http == nullptr) {
        world().log().error("quorv pic png NOT loaded IO=" + imgg + " (no HTTP client)");
        co_return;
    }
    www2 = http->get(imgg);
    const engine::HttpRequest download = www2;
    promo::traceHttpRequest(world().trace(), download);
    // A named awaiter: GCC 12 destroys a temporary awaiter in a co_await expression twice.
    engine::WaitUntil finished([&download] { return download.isDone(); });
    co_await finished;
    promo::traceHttpOutcome(world().trace(), download);
    if (!download.succeeded()) {
        world().log().error("quorv pic png NOT loaded IO=" + imgg);
        co_return;
    }
    engine::Log& log = world().log();
    engine::PictureDecodes* decodes = world().service<engine::PictureDecodes>();
    if (decodes == nullptr) {
        log.error("menu ad picture not shown: no picture decoder");
        co_return;
    }
    // The picture covers the screen: it is decoded, off the frame loop, to no more than that.
    const engine::Screen& screen = engine::Screen::of(world());
    const std::span<const std::uint8_t> bytes = download.bytes();
    const engine::PictureDecode decode = decodes->decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                                                         {std::max(screen.width(), 1), std::max(screen.height(), 1)});
    engine::WaitUntil decoded([&decode] { return decode.isDone(); });
    co_await decoded;
    showPicture(decode, download.url());
}

void ImageLoader::showPicture(const engine::PictureDecode& decode, const std::string& url) {
    engine::Log& log = world().log();
    std::shared_ptr<engine::Texture> texture = decode.texture();
    if (!texture) {
        // Bytes from the network that are not a picture: nothing is shown, nothing breaks.
        log.error("menu ad picture not shown: " + decode.error() + " (" + url + ")");
        return;
    }
    if (!menuAdParent) {
        log.error("menu ad picture not shown: no object to show it on");
        return;
    }
    texture->setName("menuad");
    texture->setWrap(engine::TextureWrap::Clamp);
    if (menuImg) world().destroyImmediate(*menuImg);
    engine::ui::Image& picture = engine::ui::createPanel(world(), "menuImg", *menuAdParent,
                                                         engine::ui::RectLayout::stretch());
    picture.sprite = engine::Sprite::whole(std::move(texture));
    menuImg = &picture.object();
}

void ImageLoader::update() {
    // A scene load takes precedence: while AsyncOperationObj is set, the download's progress is
    // not shown.
    if (AsyncOperationObj) {
        const float progress = AsyncOperationObj->progress;
        world().log().info("---- loading progres status::" + floatText(progress));
        // The factor makes the bar run ahead of the load: 0.5 shows as 0.575, and from about 0.87
        // the clamp holds it at 1.
        showProgress(std::clamp(progress * 1.15f, 0.0f, 1.0f));
    } else if (isShowingMenuAd && www2.isValid()) {
        showProgress(std::clamp(www2.progress(), 0.0f, 1.0f));
    }
}

void ImageLoader::showProgress(float fraction) {
    // std::clamp lets NaN through, because its comparisons are all false. The negated test catches
    // NaN along with negative values.
    if (!(fraction >= 0)) fraction = 0;  // NaN shows as nothing done, never as a garbage percentage
    progressScaleValue = fraction;
    progressBarLocalScale.x = fraction;
    if (fillBar) fillBar->setFillAmount(fraction);
    // The cast cuts off the fraction instead of rounding, so 0.999 reads "99%".
    if (ProgressStatus) ProgressStatus->setText(std::to_string(static_cast<int>(fraction * 100.0f)) + "%");
}

void ImageLoader::onGUI(engine::ui::Gui& gui) {
    if (!menuImg) return;
    const int width = static_cast<int>(gui.screenWidth());
    // x is the button's left edge. At a width of 1200 the side is 80, and the button spans 100 to
    // 180 on the left or 1100 to 1180 on the right, which leaves 20 to the screen edge.
    const int x = closeButtonIsLeftSide ? width / 12 : width - width / 12;
    const int side = width / 15;
    const engine::ui::Rect rect{static_cast<float>(x), 10, static_cast<float>(side), static_cast<float>(side)};
    if (gui.button(rect, "", closeBtn ? &*closeBtn : nullptr)) menuClickFun();
}

void ImageLoader::menuClickFun() {
    if (menuImg) world().destroy(*menuImg);
    setEnabled(false);
}
