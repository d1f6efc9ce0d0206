// The game data file's path, fixed the first time it is asked for.
#include "ads/gameconstants_harlow.h"

const std::string& GameConstants_Harlow::LocalGameDataPath() {
    static const std::string path = persistentDataPath + "/GameData.dat";
    return path;
}
