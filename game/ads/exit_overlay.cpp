#include "game/ads/exit_overlay.h"

#include "engine/input/event_dispatcher.h"
#include "engine/net/http_client.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/menu.h"
#include "game/ads/feed_request.h"
#include "game/ads/feeds.h"
#include "game/bridge/ndk_helper.h"

using namespace engine;

namespace {
constexpr int kKeyboardPriority = 3;
}  // namespace

void ExitOverlay::setUpExit(Menu* hostMenu, Layer* hostLayer) {
    menu = hostMenu;
    host = hostLayer;
    exitPictureReady = SettingsStore::instance().getBool("downloadExitImageComplete", false);
}

void ExitOverlay::loadExitDialog() {
    dialogBuilding = true;
    dialogShown = false;
    if (!exitPictureReady) {
        loadDefaultDialog();
        return;
    }
    // The answer may come after this overlay is gone or leaving: it holds the overlay weakly.
    game::requestFeed(game::kExitFeedPath,
                      whileAlive(this, [](ExitOverlay* overlay, net::HttpClient*, net::HttpResponse* response) {
                          overlay->exitFeedAnswered(response);
                      }));
}

void ExitOverlay::registerKeyboard() {
    // Once only: a second listener would open and at once close the dialog on one press.
    if (keyboardRegistered) return;
    keyboardRegistered = true;
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode code, Event* e) { onKeyReleased(code, e); };
    EventDispatcher::instance().addEventListenerWithFixedPriority(keys, kKeyboardPriority, this);
}

void ExitOverlay::loadDefaultDialog() {
    dialogBuilding = false;
    dialogShown = false;
    registerKeyboard();
    exitDialog.loadDefault(this);
}

void ExitOverlay::exitFeedAnswered(net::HttpResponse* response) {
    if (!response || !response->succeeded || response->responseCode != 200 || !exitPictureReady) {
        loadDefaultDialog();
        return;
    }
    registerKeyboard();
    exitDialog.loadPromotional(this);
    // A dialog exists now (promotional, or the default in its place): touches count.
    dialogBuilding = false;
    dialogShown = false;
}

void ExitOverlay::openDialog() {
    exitDialog.chooseRow();
    dialogShown = true;
    SendMessageWithParams("hideAd", nullptr);
    if (host) host->setScaleY(1);
    disableSceneTouch();
    exitDialog.playIn();
    if (menu) menu->setEnabled(false);
}
