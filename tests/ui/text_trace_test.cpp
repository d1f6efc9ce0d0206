// Setting a text (on a canvas or in the 3D scene) to a new value is traced once.
#include <cstdio>
#include <fstream>

#include "ui_fixture.h"

namespace {

using engine::ui::RectLayout;
using uitest::UiWorld;

// Checks which text changes reach the trace: a test changes texts in the fixture's world, then
// reads the "text" lines back from memory or from a trace file. Canvas and 3D texts share one
// trace, so their lines come out in call order. Time moves only when a test calls frame(), which
// fixes the frame number expected in a line.
class UiTextTrace : public UiWorld {};

TEST_F(UiTextTrace, EachNewTextIsTracedWithItsObject) {
    auto& weighttxt = engine::ui::createText(world, "weighttxt", canvas->object(), RectLayout::stretch(), "");
    auto& tt = world.createObject("tt").addComponent<engine::ui::Text3D>();
    // Drops whatever creating the objects traced, so that the count below covers the setText calls
    // alone.
    world.trace().clear();
    frame();

    weighttxt.setText("60kg");
    weighttxt.setText("60kg");  // the same value: nothing new to see
    tt.setText("33%");
    tt.setText("66%");
    // Empty is still a change here, because the label held "60kg"; the five calls thus give four
    // lines.
    weighttxt.setText("");

    const auto lines = world.trace().linesOf("text");
    ASSERT_EQ(lines.size(), 4u);
    const std::pair<const char*, const char*> expected[] = {
        {"weighttxt", "60kg"}, {"tt", "33%"}, {"tt", "66%"}, {"weighttxt", ""}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["obj"], expected[i].first);
        EXPECT_EQ(lines[i]["text"], expected[i].second);
        EXPECT_EQ(lines[i]["f"], 1);
    }
    EXPECT_EQ(weighttxt.text(), "");
    EXPECT_EQ(tt.text(), "66%");
}

TEST_F(UiTextTrace, TextLineKeepsTheFieldOrderOfTheVocabulary) {
    const std::string path = ::testing::TempDir() + "ui_text_trace.jsonl";
    ASSERT_TRUE(world.trace().openFile(path));
    auto& levelno = engine::ui::createText(world, "levelno", canvas->object(), RectLayout::stretch(), "");
    levelno.setText("Level 1");
    ASSERT_TRUE(world.trace().openFile(path + ".next"));  // closes the first file
    std::ifstream file(path);
    std::string line;
    ASSERT_TRUE(std::getline(file, line));
    // Compared as raw text, since parsed JSON would hide the key order; no frame has run, hence t
    // 0.0 and f 0.
    EXPECT_EQ(line, R"({"t":0.0,"f":0,"ev":"text","obj":"levelno","text":"Level 1"})");
    std::remove(path.c_str());
    std::remove((path + ".next").c_str());
}

TEST_F(UiTextTrace, TextsOfASceneBeingBuiltAreNotTracedButItsHooksAre) {
    struct SetsOnStart final : engine::Component {
        engine::ui::Text* label = nullptr;
        void start() override { label->setText("60kg"); }
    };
    world.registerScene(2, "Game", [](engine::World& w) {
        engine::ui::Canvas& c = engine::ui::createCanvas(w, "Canvas");
        auto& t = engine::ui::createText(w, "weighttxt", c.object(), RectLayout::stretch(), "0kg");
        // The label is set after addComponent returns, so start() has to run later, in the first
        // frame, or it would use a null pointer.
        c.object().addComponent<SetsOnStart>().label = &t;
    });
    world.trace().clear();
    world.loadSceneNow(2);
    EXPECT_TRUE(world.trace().linesOf("text").empty());
    frame();
    const auto lines = world.trace().linesOf("text");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["text"], "60kg");
}

}  // namespace
