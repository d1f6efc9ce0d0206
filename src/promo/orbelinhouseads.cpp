// The in-house ads: the settings listener with the shared on/off rule, the downloads of every
// promotional picture, and the turning of untrusted bytes into display pictures.
#include "promo/orbelinhouseads.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "ads/orbelbridge.h"
#include "platform/http.h"
#include "engine_api/log.h"
#include "engine_api/picture_decodes.h"
#include "engine_api/texture.h"
#include "engine_api/world.h"
#include "platform/screen.h"
#include "promo/http_trace.h"
#include "promo/orbelsettings.h"
#include "promo/url_encoding.h"

namespace {


// Pieces of the more-games text between bars, empty ones left out.
std::vector<std::string> splitAtBars(const std::string& text) {
    // Consecutive, leading and trailing bars yield no entry: "a||b|" becomes "a" and "b", and an
    // empty text or one of bars alone gives an empty list. Spaces are kept as part of a piece.
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == '|') {
            if (!piece.empty()) pieces.push_back(std::move(piece));
            // A moved-from string has an unspecified value, so it is emptied before the next piece
            // is gathered.
            piece.clear();
        } else {
            piece += c;
        }
    }
    // The last piece has no bar after it and would be lost without this step.
    if (!piece.empty()) pieces.push_back(std::move(piece));
    return pieces;
}

}  // namespace

nlohmann::json OrbelInHouseAds::defaultSettings() {
    return {{kImageBaseUrlSetting.key, kImageBaseUrlSetting.builtIn}};
}

void OrbelInHouseAds::awake() {
    // A component created later takes the place of an earlier one here.
    instance = this;
    const engine::Settings& settings = world().settings();
    imglink = settings.value(kImageBaseUrlSetting);
}

void OrbelInHouseAds::onEnable() {
    // The listener captures this component, so it must leave the notification before the component
    // goes; the id kept here is what onDisable needs for that.
    settingsListener_ =
        OrbelSettings::GameSettingsFetchNotifies.join([this](const std::string& msg) { ServerCallBack(msg); });
}

void OrbelInHouseAds::onDisable() {
    OrbelSettings::GameSettingsFetchNotifies.leave(settingsListener_);
    settingsListener_ = 0;
}

void OrbelInHouseAds::onDestroy() {
    // Only the current holder clears the reference, so destroying an older component leaves a
    // newer one reachable.
    if (instance.get() == this) instance.reset();
}

void OrbelInHouseAds::ServerCallBack(const std::string& msg) {
    engine::Log& log = world().log();
    log.dev("Server Call Back " + msg);
    // The record in force always exists, so the rule is applied after a failed fetch too: to
    // the configured record.
    disableAds = false;
    if (OrbelSettings::AdsAllowed(world().settings())) {
        StartAds();
        return;
    }
    log.dev("OrbelSettings.basicSettings");
    // Pictures already held stay in their records; only the flag changes and no download starts.
    disableAds = true;
}

void OrbelInHouseAds::StartAds() {
    world().log().dev("Starting In House setup");
    const OrbelBasicGameSettingsData& record = OrbelSettings::basicSettings;
    bigAdData->appId = record.bigAd;
    smallAdData->appId = record.smallAd;
    // Both orientations promote the same game: one identifier, looked up in two folders.
    bigAdDataPortrait->appId = record.bigAd;
    // With no call to follow, a failed download only logs: there is no toast, and the picture from
    // an earlier round stays.
    LoadImage(bigAdData, "bigadlandscape", record.bigAd, nullptr);
    LoadImage(bigAdDataPortrait, "bigadportrait", record.bigAd, nullptr);
    LoadImage(smallAdData, "icons", record.smallAd, nullptr);

    // The entries are built anew, so they carry no tag and each icon is downloaded in full,
    // whereas the three fixed records above can be answered with a 304.
    moregamesAdData.clear();
    for (std::string& piece : splitAtBars(record.moregamesAd)) {
        auto entry = std::make_shared<InHouseAdsData>();
        entry->appId = piece;
        moregamesAdData.push_back(entry);
        LoadImage(entry, "moregames", piece, nullptr);
    }
}

std::string OrbelInHouseAds::pictureAddress(const std::string& folder, const std::string& id) const {
    // No slash is put between the base address and the folder, so imglink must end in one. Only
    // the identifier is encoded.
    return imglink + folder + "/" + promo::percentEncodeSegment(id) + ".jpg";
}

void OrbelInHouseAds::LoadImage(std::shared_ptr<InHouseAdsData> data, const std::string& folder,
                                const std::string& id, std::function<void()> methodCall) {
    // LoadPic takes its arguments by value because the routine outlives this call: its own copies
    // and its share of the record must last across the waits.
    startRoutine(LoadPic(std::move(data), folder, id, std::move(methodCall)));
}

engine::PictureFit OrbelInHouseAds::fitFor(engine::Vec2 area) const {
    const engine::Screen& screen = engine::Screen::of(world());
    const double reference = static_cast<double>(canvasReference.x) * static_cast<double>(canvasReference.y);
    const double shown = static_cast<double>(screen.width()) * static_cast<double>(screen.height());
    // The square root of the area ratio is the geometric mean of the two side ratios. A 2160 x
    // 3840 screen against 1080 x 1920 gives sqrt(4) = 2, so a 260-unit icon may take 520 pixels. A
    // zero size on either side falls back to 1.
    const double scale = reference > 0 && shown > 0 ? std::sqrt(shown / reference) : 1.0;
    auto side = [scale](float units) {
        // Rounding up avoids decoding a picture slightly too small, and the clamp keeps each side
        // between one pixel and the largest texture.
        return static_cast<int>(std::clamp(std::ceil(units * scale), 1.0, double{engine::Texture::kMaxSize}));
    };
    return {side(area.x), side(area.y)};
}

engine::Vec2 OrbelInHouseAds::areaOf(const std::string& folder) const {
    if (folder == "bigadlandscape") return bigAdArea;
    if (folder == "bigadportrait") return bigAdPortraitArea;
    // Both "icons" and "moregames" end here, as does a folder with no panel of its own.
    return iconArea;
}

engine::Routine OrbelInHouseAds::LoadPic(std::shared_ptr<InHouseAdsData> data, std::string folder, std::string id,
                                         std::function<void()> methodCall) {
    engine::Log& log = world().log();
    const std::string url = pictureAddress(folder, id);
    engine::HttpClient* http = world().service<engine::HttpClient>();
    engine::HttpRequest request;
    if (http != nullptr) {
        // The picture held is asked about by its tag; a 304 keeps it without a download.
        engine::HttpRequestLimits limits;
        // The address must match too: once the settings name another game, a 304 for an old tag
        // would keep the wrong picture.
        if (data->sprite && data->etagUrl == url) limits.ifNoneMatch = data->etag;
        request = http->get(url, limits);
        promo::traceHttpRequest(world().trace(), request);
        // A named awaiter: GCC 12 destroys a temporary awaiter in a co_await expression twice.
        engine::WaitUntil replied([&request] { return request.isDone(); });
        co_await replied;
        promo::traceHttpOutcome(world().trace(), request);
    } else {
        log.error("no HTTP client is available for " + url);
    }

    // The bytes come from the network: only a successful reply is a picture to try, and one that
    // does not decode is a failed download. The decode runs off the frame loop.
    if (request.succeeded() && request.status() == 304 && data->sprite) {
        log.dev("picture unchanged: " + url);
        if (methodCall) methodCall();
        co_return;
    }
    // The result is gathered in locals, so the record keeps its former picture until the new one
    // is complete.
    engine::ui::SpriteHandle picture;
    std::string etag;
    if (request.succeeded()) {
        // The tag must be read before the request is emptied below.
        etag = request.etag();
        std::string why;
        engine::PictureDecodes* decodes = world().service<engine::PictureDecodes>();
        if (decodes == nullptr) {
            why = "no picture decoder is available";
        } else {
            const std::span<const std::uint8_t> bytes = request.bytes();
            const engine::PictureDecode decode =
                decodes->decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), fitFor(areaOf(folder)));
            request = {};  // the reply's bytes are the decoder's copy's now
            engine::WaitUntil decoded([&decode] { return decode.isDone(); });
            co_await decoded;
            if (std::shared_ptr<engine::Texture> texture = decode.texture()) {
                texture->setName(url);
                picture = OrbelBridge::ConvertTextureToSprite(*texture);
                if (!picture) why = "the picture cannot be made into a sprite";
            } else {
                why = decode.error();
            }
        }
        if (!picture) log.error("in-house picture " + url + " cannot be used: " + why);
    }
    if (picture) {
        log.dev("TextureAdded");
        // Picture, tag and address change together, so that the next request asks about the
        // picture really held.
        data->sprite = std::move(picture);
        data->etag = std::move(etag);
        data->etagUrl = url;
    } else if (methodCall) {
        OrbelBridge::ToastMessage("Image not found for \n" + id);
        data->sprite = nullptr;
        data->etag.clear();
    }
    if (methodCall) methodCall();
}
