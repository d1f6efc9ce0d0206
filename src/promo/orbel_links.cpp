// The studio layer's link opening over the platform's URL opener.
#include "promo/orbel_links.h"

#include "ads/orbelbridge.h"
#include "engine_api/log.h"
#include "platform/url_opener.h"
#include "engine_api/world.h"

namespace promo {

void openUrl(const std::string& url) {
    engine::World* world = engine::World::current();
    if (world == nullptr) return;
    engine::UrlOpener* opener = world->service<engine::UrlOpener>();
    if (opener == nullptr) {
        world->log().error("no URL opener is available for " + url);
        return;
    }
    if (!opener->openUrl(url)) OrbelBridge::ToastMessage(url);
}

}  // namespace promo
