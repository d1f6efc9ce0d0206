// OrbelMoreGames: the scrolling list of the studio's other games, one icon per more-games
// picture that has arrived; tapping an icon opens the game's store page.
#pragma once

#include <memory>
#include <string>

#include "engine_api/component.h"
#include "engine_api/object.h"
#include "engine_api/ref.h"
#include "engine_api/world.h"

/// Builds the list once, when first activated, from OrbelInHouseAds.instance.
class OrbelMoreGames : public engine::Component {
public:
    /// One icon: a picture element and a button among its parts.
    std::shared_ptr<const engine::Template> iconPrefab;
    /// The scrolling list's content container.
    engine::Ref<engine::Object> scrollPanelParent;

    /// Opens `url` with the platform's URL opener.
    void OpenUrl(const std::string& url);

protected:
    void start() override;

private:
    /// `length` icons without pictures or actions.
    void CreateGameIcons(int length);
    engine::Object* createIcon();
};
