// The level templates (Mainmanager.PREFABS), the special foods and the cash prize, as recipes
// over the rows of level_layout.
#pragma once

#include <memory>
#include <vector>

#include "content/scene_kit.h"
#include "game/mainmanager.h"

namespace content {

/// One LEVELPREFAB per plan of levelPlans(): a 66-unit stretch of track with its kerbs, its
/// rows of food and a little scenery.
std::vector<LEVELPREFAB> levelPrefabs(std::shared_ptr<const SceneKit> kit);
/// The special-food templates in unlock order (Mainmanager.spclfood).
std::vector<TemplateRef> specialFoodTemplates(std::shared_ptr<const SceneKit> kit);

}  // namespace content
