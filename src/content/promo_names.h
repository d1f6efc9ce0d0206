// Names of the promotion screens' objects and buttons, for the scene builders, the autopilot and
// the tests that tap them.
#pragma once

namespace content::promo_names {

inline constexpr const char* kToastPanel = "toastpanel";
inline constexpr const char* kToastText = "toastmsg";
inline constexpr const char* kBigAdPortrait = "bigadportrait";
inline constexpr const char* kBigAdLandscape = "bigadlandscape";
/// The close button of either big-picture panel (only one is up at a time).
inline constexpr const char* kCloseBigAd = "closebigad";
inline constexpr const char* kBigAdDownloadPortrait = "bigaddownloadp";
inline constexpr const char* kBigAdDownloadLandscape = "bigaddownloadl";
inline constexpr const char* kBigAdPicturePortrait = "bigadpicturep";
inline constexpr const char* kBigAdPictureLandscape = "bigadpicturel";

inline constexpr const char* kMoreGamesEntry = "moregames";
inline constexpr const char* kMoreGamesScreen = "moregamesscreen";
inline constexpr const char* kMoreGamesList = "moregameslist";
inline constexpr const char* kMoreGamesContent = "moregamescontent";
inline constexpr const char* kGameIcon = "gameicon";
inline constexpr const char* kCloseMoreGames = "closemoregames";

inline constexpr const char* kExitScreen = "exitscreen";
inline constexpr const char* kExitQuit = "exitquit";
inline constexpr const char* kExitBack = "exitback";
inline constexpr const char* kExitMoreGames = "exitmoregames";

}  // namespace content::promo_names
