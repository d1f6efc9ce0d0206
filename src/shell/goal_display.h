// GoalDisplay: keeps the level's goal in the player's view. It writes the required weight in kg
// where a screen shows it, the scale's reading beside it once the character has been weighed, and
// places the goal's marker along the HUD's weight bar.
#pragma once

#include <string>

#include "engine_api/component.h"
#include "engine_api/object.h"
#include "engine_api/ref.h"
#include "engine_api/ui_graphics.h"

/// On a screen's panel: every time the panel is shown it writes what it has targets for. The bar
/// shows TOTALWEIGHT from 0 to its maximum, which the scale reads as 20 kg more, so the marker of
/// a goal of G kg sits at (G - 20) / 140 of the bar, and the bar's ends read 20 and 160 kg.
class GoalDisplay : public engine::Component {
public:
    /// Shows the required weight, "60kg".
    engine::Ref<engine::ui::Text> required;
    /// Shows the scale's reading of the character, "140kg" (left alone before a weigh-in).
    engine::Ref<engine::ui::Text> reading;
    /// A child of the weight bar moved along it to where the goal lies.
    engine::Ref<engine::Object> marker;

    /// The texts of a weight in scale kilograms, as the scale's own label writes them.
    static std::string kilograms(float kg);
    /// Where along the weight bar (0 to 1) a weight of `kg` scale kilograms lies, clamped to it.
    static float barFraction(float kg);

protected:
    void onEnable() override;
};
