#pragma once
// ExitOverlay: what the two overlays with an exit dialog share (mainAd on the
// main menu, exitMenu on every other screen): the back key's listener, made
// once; the dialog, promotional when the exit feed answers and its picture is
// ready, else the default; and opening it. Each overlay closes it its own way.
#include "engine/input/events.h"
#include "game/ads/exit_dialog.h"
#include "game/screen/load_ad.h"

namespace engine {
class Menu;
namespace net {
class HttpClient;
struct HttpResponse;
}  // namespace net
}  // namespace engine

class ExitOverlay : public loadAd {
public:
    // Back key (codes 6 and 7): what the overlay does with it.
    virtual void onKeyReleased(engine::KeyCode code, engine::Event* event) = 0;
    const ExitDialog& dialog() const { return exitDialog; }

protected:
    // Keeps the host layer and its menu (either may be null; not owned: the
    // overlay is the host's child) and whether the exit picture is ready.
    void setUpExit(engine::Menu* menu, engine::Layer* host);
    // With the exit picture ready, asks the exit feed; otherwise loads the default dialog at once.
    void loadExitDialog();
    // The default dialog (no exit feed or picture); the back key answers from now on.
    void loadDefaultDialog();
    // The exit feed answered: the promotional dialog when the picture is ready, else the default.
    void exitFeedAnswered(engine::net::HttpResponse* response);
    // Opens the dialog: a row of the exit picture chosen, the banner hidden and
    // the screen at full height, the touch lock on, the menu off.
    void openDialog();

    engine::Layer* host = nullptr;
    engine::Menu* menu = nullptr;
    bool dialogShown = false;
    bool dialogBuilding = true;  // no dialog yet: the back key and the touches wait
    bool exitPictureReady = false;
    ExitDialog exitDialog;

private:
    void registerKeyboard();
    bool keyboardRegistered = false;
};
