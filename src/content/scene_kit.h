// What one load of the game scene builds with: the shared assets and this load's own materials
// (the track material changes per level, so every load makes fresh ones).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "content/game_assets.h"
#include "engine_api/material.h"
#include "engine_api/math.h"

namespace content {

/// The shared assets plus materials by name, made for one scene load.
class SceneKit {
public:
    explicit SceneKit(std::shared_ptr<const GameAssets> assets);

    const GameAssets& assets() const { return *assets_; }
    /// The track surface (Mainmanager.pathmat); starts with the first track texture.
    const std::shared_ptr<engine::Material>& pathmat() const { return pathmat_; }
    /// The kerbs along the track (Mainmanager.sidepath).
    const std::shared_ptr<engine::Material>& sidepath() const { return sidepath_; }
    /// A plain coloured material by name ("skin", "apple", "glass", ...); a name not in the
    /// palette gets a magenta material so that the mistake shows on screen.
    std::shared_ptr<engine::Material> material(const std::string& name) const;
    /// The colour of a palette entry (magenta for an unknown name).
    engine::Color color(const std::string& name) const;

private:
    std::shared_ptr<const GameAssets> assets_;
    std::shared_ptr<engine::Material> pathmat_, sidepath_;
    std::map<std::string, std::shared_ptr<engine::Material>> materials_;
};

}  // namespace content
