// The menu-ad request at start and the progress layer that follows the download.
#include "promo/menuadrequest.h"

void MenuAdRequest::start() {
    if (loader) loader->loadImageForMenuAd(menuAdVal, imageToLoad);
    lateUpdate();
}

void MenuAdRequest::lateUpdate() {
    if (!progressLayer) return;
    progressLayer->setActive(loader && loader->isDownloading());
}
