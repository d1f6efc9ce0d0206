// The goal and the reading in scale kilograms, read from the level's manager and run state.
#include "shell/goal_display.h"

#include <algorithm>
#include <cmath>

#include "engine_api/ui_canvas.h"
#include "game/game_rules.h"
#include "game/gamemanager.h"
#include "game/mainmanager.h"

std::string GoalDisplay::kilograms(float kg) { return std::to_string(static_cast<int>(std::lround(kg))) + "kg"; }

float GoalDisplay::barFraction(float kg) {
    return std::clamp((kg - game::kScaleOffset) / game::kMaxWeight, 0.0f, 1.0f);
}

void GoalDisplay::onEnable() {
    Mainmanager* level = Mainmanager::inst.get();
    if (level == nullptr) return;
    const auto goal = static_cast<float>(level->weightrequired);
    if (engine::ui::Text* t = required.get()) t->setText(kilograms(goal));
    if (engine::Object* m = marker.get())
        if (auto* rect = m->getComponent<engine::ui::RectTransform>()) {
            const float f = barFraction(goal);
            rect->anchorMin = {f, rect->anchorMin.y};
            rect->anchorMax = {f, rect->anchorMax.y};
        }
    engine::ui::Text* r = reading.get();
    GAMEMANAGER* run = GAMEMANAGER::inst.get();
    if (r != nullptr && run != nullptr) r->setText(kilograms(run->TOTALWEIGHT + game::kScaleOffset));
}
