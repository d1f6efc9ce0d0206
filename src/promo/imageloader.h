// ImageLoader: the menu advertisement. On request it downloads a picture, shows the download (or a
// scene load) as a filled bar and a percentage, shows the picture full-screen and draws a close
// button over it with the immediate-mode GUI.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine_api/class_state.h"
#include "platform/http.h"
#include "engine_api/math.h"
#include "engine_api/object.h"
#include "engine_api/picture_decodes.h"
#include "engine_api/ref.h"
#include "engine_api/routine.h"
#include "engine_api/settings.h"
#include "engine_api/ui_graphics.h"
#include "engine_api/ui_gui.h"
#include "engine_api/world.h"

/// The menu-ad component. The world must provide an engine::HttpClient for downloads and
/// engine::PictureDecodes for the picture to be shown; the close-button check sends its message
/// through the engine::NativeBridge when there is one.
class ImageLoader : public engine::ui::GuiComponent {
public:
    /// Carried for the ad networks' set-up; no operation reads it.
    static inline bool needChartBoost = true;
    /// The component, set when it first becomes active.
    static inline engine::Ref<ImageLoader> mee;
    static void resetClassState() { needChartBoost = true; }
    static inline const engine::ClassStateReset classStateReset{&resetClassState};

    /// No operation reads it.
    std::string menuLevelName = "EnterUrMenupageName";
    /// No operation reads it.
    std::string gamePackageName = "YouPackageName";
    /// No operation reads it.
    bool isPortraitGame = false;
    /// Scene: the close button's style; the background of its normal state is the button's picture.
    std::optional<engine::ui::GuiStyle> closeBtn;
    /// Seconds before the (empty) delayed menu hook when no menu ad is wanted; 0 for no hook.
    int menuLevelLoadTime = 1;
    /// The close button at the top left instead of the top right.
    bool closeButtonIsLeftSide = false;
    /// Scene: the progress bar object; its local scale is read at creation.
    engine::Ref<engine::Object> ProgressBar;
    /// Scene: a filled image whose fill amount (0 to 1) shows progress.
    engine::Ref<engine::ui::Image> fillBar;
    /// When set, this scene load's progress is shown instead of the download's.
    std::shared_ptr<engine::AsyncLoad> AsyncOperationObj;
    /// Scene: the percentage text.
    engine::Ref<engine::ui::Text3D> ProgressStatus;
    /// Scene: the object under a canvas that the downloaded picture is shown over, full-screen;
    /// without it the picture is downloaded but not shown.
    engine::Ref<engine::Object> menuAdParent;
    /// The native class that hears of a close button without a picture.
    std::string nativeClassName = "com.example.passmsg.MainActivity";
    /// Its static message method, called with one text.
    std::string nativeMessageMethod = "receiveMessage";

    /// A component with the built-in values above.
    ImageLoader() = default;
    /// A component configured from the settings keys "menuAd.nativeClass",
    /// "menuAd.nativeMessageMethod" and "menuAd.closeButtonIsLeftSide".
    explicit ImageLoader(const engine::Settings& settings);

    /// The menu ad a scene may ask for at start: the request's value ("" for none) and the
    /// picture's address.
    static constexpr engine::Setting<const char*> kMenuAdValueSetting{"menuAd.value", ""};
    static constexpr engine::Setting<const char*> kMenuAdImageUrlSetting{"menuAd.imageUrl", ""};

    /// The settings keys of the menu ad, with their defaults: the native class and method, the
    /// close button's side, and the request above.
    static nlohmann::json defaultSettings();

    /// The request: `menuAdVal` holds 1 when a menu ad is wanted (anything that does not read as
    /// a whole number counts as 0), `imageToLoad` the picture's address (used when longer than
    /// two characters).
    void loadImageForMenuAd(const std::string& menuAdVal, const std::string& imageToLoad);

    /// True while a picture download runs.
    bool isDownloading() const { return www2.isValid() && !www2.isDone(); }
    /// The shown menu picture, or null when none is shown.
    engine::Object* menuPicture() const { return menuImg.get(); }

protected:
    void awake() override;
    void start() override;
    void update() override;
    void onGUI(engine::ui::Gui& gui) override;

private:
    engine::Routine LoadImage(std::string imgg);
    void menuClickFun();
    void loadmenusomedelay();
    void showProgress(float fraction);
    void showPicture(const engine::PictureDecode& decode, const std::string& url);

    engine::Ref<engine::Object> menuImg;
    engine::Vec3 progressBarLocalScale{0, 0, 0};
    float progressScaleValue = 0;
    engine::HttpRequest www2;
    bool isShowingMenuAd = false;
};

/// A text as a whole number the way the menu-ad request reads it: optional spaces around an
/// optional sign and decimal digits; anything else, or a number out of range, reads as 0.
int menuAdNumber(std::string_view text);
