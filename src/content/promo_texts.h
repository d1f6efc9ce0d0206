// The texts of the promotion screens, one place per screen.
#pragma once

namespace content::promo_texts {

// The big picture's panels.
inline constexpr const char* kDownload = "DOWNLOAD";
inline constexpr const char* kClose = "X";

// The more-games entry and screen.
inline constexpr const char* kMoreGamesEntry = "MORE GAMES";
inline constexpr const char* kMoreGamesTitle = "MORE GAMES";
inline constexpr const char* kMoreGamesHint = "drag to see more, tap to open";
inline constexpr const char* kMoreGamesClose = "CLOSE";

// The exit screen.
inline constexpr const char* kExitTitle = "LEAVING ALREADY?";
inline constexpr const char* kExitQuit = "QUIT";
inline constexpr const char* kExitBack = "KEEP PLAYING";
inline constexpr const char* kExitMoreGames = "MORE GAMES";

}  // namespace content::promo_texts
