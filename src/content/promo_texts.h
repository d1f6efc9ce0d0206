// The keys of the promotion screens' texts in the game's text table, one place per screen.
#pragma once

namespace content::promo_texts {

// The big picture's panels.
inline constexpr const char* kDownload = "promo.download";
inline constexpr const char* kClose = "promo.close";

// The more-games entry and screen.
inline constexpr const char* kMoreGamesEntry = "promo.moreGamesEntry";
inline constexpr const char* kMoreGamesTitle = "promo.moreGamesTitle";
inline constexpr const char* kMoreGamesHint = "promo.moreGamesHint";
inline constexpr const char* kMoreGamesClose = "promo.moreGamesClose";

// The exit screen.
inline constexpr const char* kExitTitle = "promo.exitTitle";
inline constexpr const char* kExitQuit = "promo.exitQuit";
inline constexpr const char* kExitBack = "promo.exitBack";
inline constexpr const char* kExitMoreGames = "promo.exitMoreGames";

}  // namespace content::promo_texts
