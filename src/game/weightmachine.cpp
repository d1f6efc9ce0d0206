// Weightmachine: needle positions, the weighing swing and the verdict banner text.
#include "game/weightmachine.h"

#include <cmath>

#include "game/game_rules.h"
#include "game/gamemanager.h"
#include "game/mainmanager.h"
#include "engine_api/tween.h"
#include "engine_api/world.h"
#include "shell/uimanager.h"

namespace {

using game::kMarkerPerKg;
using game::kReaderPerKg;

// Shows the required weight on the scale, then swings the needle to the character's reading and
// turns the difference into a banner text. The reading is TOTALWEIGHT plus a fixed offset, used
// alike for needle and verdict so that they agree. The end of the swing triggers the verdict,
// while GAMEMANAGER's own check runs on a separate timer. Without a Mainmanager the required
// weight counts as 0.
int requiredWeight() {
    Mainmanager* mm = Mainmanager::inst.get();
    return mm ? mm->weightrequired : 0;
}

// Upper bounds are exclusive: a difference of 9.9 is still "PERFECT BODY", exactly 10 is "NICE
// BODY", and 80 or more is "MISSED".
const char* verdict(float d) {
    if (d < 10) return "PERFECT BODY";
    if (d < 20) return "NICE BODY";
    if (d < 30) return "GOOD FIT";
    if (d < 50) return "ACCEPTABLE RESULT";
    if (d < 80) return "JUST MISS";
    return "MISSED";
}

}  // namespace

void Weightmachine::start() { reqweight(); }

void Weightmachine::reqweight() {
    const float kg = static_cast<float>(requiredWeight());
    // With 40 kg required, the needle goes to x -26 and the marker to 1.28.
    if (engine::Object* needle = reader.get()) engine::tween::moveLocalX(*needle, kg * kReaderPerKg, 0);
    if (engine::Object* marker = average.get()) engine::tween::moveLocalX(*marker, kg * kMarkerPerKg, 0);
}

void Weightmachine::reset() {
    if (engine::Object* needle = reader.get()) engine::tween::moveLocalX(*needle, 0, 0);
}

void Weightmachine::checkweight() {
    GAMEMANAGER* gm = GAMEMANAGER::inst.get();
    if (gm == nullptr) {
        world().log().error("Weightmachine: weighing without a GAMEMANAGER");
        return;
    }
    gm->vibrate = true;
    if (Mainmanager* mm = Mainmanager::inst.get()) mm->playweightmachinesound();
    engine::Ref<Weightmachine> self(this);
    // Shared by the end of the swing and the branch without a needle, so both give the verdict and
    // switch the vibration off.
    auto stopped = [self] {
        Weightmachine* wm = self.get();
        if (wm == nullptr) return;
        wm->settext();
        if (Weightmachine* scale = wm->world().findObjectOfType<Weightmachine>())
            if (engine::Object* effect = scale->PE.get()) effect->setActive(true);
        if (GAMEMANAGER* g = GAMEMANAGER::inst.get()) g->vibrate = false;
    };
    if (engine::Object* needle = reader.get()) {
        engine::tween::moveLocalX(*needle, (gm->TOTALWEIGHT + game::kScaleOffset) * kReaderPerKg, 2)
            .setEase(engine::Ease::OutBounce)
            .setOnComplete(stopped);
    } else {
        world().log().error("Weightmachine: no needle; the verdict comes at once");
        stopped();
    }
    // The 4 s count from the start of the weighing, which leaves about 2 s to read the verdict
    // after the needle stops.
    gm->invoke(&GAMEMANAGER::checkweight, 4.0f);
}

void Weightmachine::settext() {
    GAMEMANAGER* gm = GAMEMANAGER::inst.get();
    if (gm == nullptr) return;
    // Too light and too heavy count alike: with 60 required, readings of 45 and 75 both differ by
    // 15.
    const float d = std::fabs(gm->TOTALWEIGHT + game::kScaleOffset - static_cast<float>(requiredWeight()));
    if (UIMANAGER* ui = UIMANAGER::inst.get()) ui->cheering(verdict(d));
}
