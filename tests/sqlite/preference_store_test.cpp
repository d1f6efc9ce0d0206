// The game's store as the commands open it: lines from before the world exists and lines from
// changes refused during play both reach the world's log and trace.
#include <fstream>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/app_settings.h"
#include "app/preference_store.h"
#include "fault_vfs.h"
#include "engine_api/world.h"
#include "store_fixture.h"

using namespace storetest;

TEST(PreferenceStore, LinesFromOpeningAndFromPlayReachTheWorldsLog) {
    TempDir dir;
    { std::ofstream(dir.file()) << "not a database, long enough to be read as one and refused by it"; }
    faultvfs::Installed vfs;
    engine::Settings settings = app::loadSettings(std::nullopt, dir.path.string());
    app::PreferenceStore store = app::openPreferenceStore(dir.path.string(), settings);
    engine::World world(engine::WorldOptions{1}, std::move(store.prefs));
    world.trace().keepInMemory();
    world.log().setConsole(false);
    store.log->attach(world.log());

    vfs.setDiskFull(true);
    world.prefs().setInt("LEVEL", 4);
    world.prefs().setInt("LEVEL", 5);
    std::vector<std::string> errors;
    for (const auto& l : world.trace().linesOf("log"))
        if (l.value("level", "") == "error") errors.push_back(l.value("msg", ""));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("moved to"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("cannot write \"LEVEL\""), std::string::npos) << errors[1];
    EXPECT_EQ(world.prefs().getInt("LEVEL", 0), 5);
}
