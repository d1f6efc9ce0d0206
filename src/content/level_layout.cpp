// The authored level content. A template is two sections of five rows; each section holds one
// healthy and one junk item of every value (1, 2 and 3) and two of the three extras (hoverboard,
// dumbbells, special placement), and every row leaves one lane free, so a player can always
// pass a row untouched. The forty templates pair the sections so that each has all three
// extras, some of them mirrored left to right; two sections put a hoverboard and dumbbells in
// rows one after the other, so that one power-up can be picked up during the other. The finish
// stage's run-up adds rows of small steps both ways for the last corrections before the scale.
#include "content/level_layout.h"

#include <sstream>
#include <string>
#include <string_view>

namespace content {

namespace {

// Row notation: three lanes separated by spaces, rows by '|'. "h2" healthy of value 2, "j3"
// junk of value 3, "hb1" hoverboard, "db2" dumbbells, "sp" the special placement (as placed, a
// cookie: junk of value 1), "." an empty lane.
constexpr std::string_view kSections[] = {
    "h1 . j1|. h2 .|j2 . h3|hb1 . j3|. sp .",
    "j1 h1 .|. . db1|h2 . j2|j3 . h3|sp . .",
    "h3 . j1|. hb2 .|j2 h1 .|. . db1|h2 . j3",
    ". j2 h2|db2 . .|h1 . j3|. sp .|j1 . h3",
    "j3 . .|h1 . j1|. hb1 .|h3 . sp|. j2 h2",
    "h2 . j1|. db1 .|. . hb2|h1 j3 .|j2 . h3",
    ". sp .|j1 . h2|hb1 . .|. j3 h1|h3 . j2",
    "db2 . j2|. h1 .|j1 . h3|. sp .|h2 j3 .",
    "h1 . .|. j1 hb2|db1 . j3|h3 . .|. h2 j2",
    "j2 . h1|. . sp|h2 j1 .|. db2 .|j3 . h3",
};

struct TemplateRecipe {
    int first, second;
    bool mirrorFirst, mirrorSecond;
};

// The forty templates. Each pair's sections together carry a hoverboard, dumbbells and a special
// placement; the easy warm-up sections open the first levels.
constexpr TemplateRecipe kTemplates[] = {
    {0, 1, false, false}, {2, 3, false, false}, {4, 5, false, false}, {6, 7, false, false}, {8, 9, false, false},
    {1, 0, false, true},  {3, 2, false, true},  {5, 4, false, true},  {7, 6, false, true},  {9, 8, false, true},
    {0, 2, false, false}, {1, 4, false, false}, {2, 6, false, false}, {3, 5, false, false}, {4, 7, false, false},
    {5, 9, false, false}, {6, 8, false, false}, {7, 0, false, false}, {8, 1, false, false}, {9, 2, false, false},
    {0, 3, false, true},  {1, 5, false, true},  {2, 7, false, true},  {3, 6, false, true},  {4, 8, false, true},
    {5, 0, false, true},  {6, 9, false, true},  {7, 2, false, true},  {8, 3, false, true},  {9, 4, false, true},
    {0, 5, false, false}, {1, 6, false, false}, {2, 9, false, false}, {3, 8, false, false}, {4, 1, false, false},
    {5, 6, true, false},  {6, 1, true, false},  {7, 4, true, false},  {8, 4, true, false},  {9, 5, true, false},
};

// Eleven rows of single steps, alternating sides, with two double steps.
constexpr std::string_view kStageRows =
    "h1 . j1|j1 . h1|h1 . j1|j2 . h2|h1 . j1|j1 . h1|h2 . j2|j1 . h1|h1 . j1|j1 . h1|h1 . j1";

// Rows of a section start 8 units into the template and follow every 6; the second section
// starts 30 units after the first.
constexpr float kFirstRowZ = 8, kRowSpacing = 6, kSectionSpacing = 30;
constexpr float kStageFirstRowZ = -78, kStageRowSpacing = 7;

std::optional<Pickup> parseLane(std::string_view token) {
    if (token == ".") return std::nullopt;
    if (token == "sp") return Pickup{Pickup::Kind::Junk, 1, true};
    auto value = [&](std::size_t from) { return std::stoi(std::string(token.substr(from))); };
    if (token.starts_with("hb")) return Pickup{Pickup::Kind::Hoverboard, value(2), false};
    if (token.starts_with("db")) return Pickup{Pickup::Kind::Dumbbell, value(2), false};
    if (token.starts_with("h")) return Pickup{Pickup::Kind::Healthy, value(1), false};
    return Pickup{Pickup::Kind::Junk, value(1), false};
}

std::vector<Row> parseRows(std::string_view text, float firstZ, float spacing, bool mirror) {
    std::vector<Row> rows;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('|', start);
        if (end == std::string_view::npos) end = text.size();
        std::istringstream lanes{std::string(text.substr(start, end - start))};
        Row row;
        row.z = firstZ + spacing * static_cast<float>(rows.size());
        std::string token;
        for (std::size_t lane = 0; lane < 3 && lanes >> token; ++lane)
            row.lanes[mirror ? 2 - lane : lane] = parseLane(token);
        rows.push_back(row);
        start = end + 1;
    }
    return rows;
}

std::vector<TrackPlan> buildPlans() {
    std::vector<TrackPlan> plans;
    for (const TemplateRecipe& r : kTemplates) {
        TrackPlan plan;
        plan.rows = parseRows(kSections[r.first], kFirstRowZ, kRowSpacing, r.mirrorFirst);
        auto second = parseRows(kSections[r.second], kFirstRowZ + kSectionSpacing, kRowSpacing, r.mirrorSecond);
        plan.rows.insert(plan.rows.end(), second.begin(), second.end());
        plans.push_back(std::move(plan));
    }
    return plans;
}

}  // namespace

const std::vector<TrackPlan>& levelPlans() {
    static const std::vector<TrackPlan> plans = buildPlans();
    return plans;
}

const TrackPlan& stagePlan() {
    static const TrackPlan plan{parseRows(kStageRows, kStageFirstRowZ, kStageRowSpacing, false)};
    return plan;
}

const std::vector<SpecialFoodSpec>& specialFoods() {
    static const std::vector<SpecialFoodSpec> foods{
        {"goldenapple", {Pickup::Kind::Healthy, 2, false}},
        {"rainbowdonut", {Pickup::Kind::Junk, 2, false}},
        {"dragonfruit", {Pickup::Kind::Healthy, 1, false}},
        {"royalcupcake", {Pickup::Kind::Junk, 1, false}},
    };
    return foods;
}

}  // namespace content
