#pragma once
// Photo: the player's photo of a screen. What must not be in it is hidden and
// the photo frame shown while the next frame is captured into
// "GalleryImageName.png" in the writable folder, the screen at its full height
// (the banner layout may have squeezed it); meanwhile the screen (its
// overlays and buttons included) takes no input. When the capture has
// finished the screen answers again and everything comes back as it was,
// unless a photo that worked leaves the screen as photographed (it is being
// left); a photo that worked may be handed to the gallery ("savePhoto"), one
// that failed is logged and handed to nobody. A screen writes one row:
//
//     photo.take(this, {
//         .hide = {homeButton, cameraButton, stand}, .frame = photoFrame, .toGallery = true,
//         .done = [this](bool ok, const std::string& file) { onScreenShot(ok, file); },
//     });
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ref.h"
#include "engine/scene/node.h"

class loadAd;

struct PhotoRow {
    std::vector<engine::Node*> hide;  // left out of the photo
    engine::Node* frame = nullptr;    // shown over the photo
    bool toGallery = false;           // a photo that worked is handed to the Java side's gallery
    bool keepLookWhenTaken = false;   // a photo that worked leaves the screen as photographed
    // After the capture, once everything is back: whether it worked, and the file's full path.
    std::function<void(bool succeeded, const std::string& file)> done;
};

class Photo {
public:
    // The capture's file in the writable folder: what the snapshot screen shows and the Java side saves.
    static constexpr const char* kFileName = "GalleryImageName.png";
    // The message that hands the captured file to the Java side's gallery.
    static constexpr const char* kSaveMessage = "savePhoto";

    // Plays "sounds/camera.mp3" and takes a photo of screen (its layer, not owned)
    // as row says. False, doing nothing, while the one before is being taken.
    bool take(loadAd* screen, PhotoRow row);
    // From take until the capture's completion has run.
    bool isTaking() const { return taking_; }

private:
    void finish(bool ok, const std::string& file);
    void restore();

    engine::WeakRef<engine::Node> screen_;
    PhotoRow row_;
    std::vector<std::pair<engine::WeakRef<engine::Node>, bool>> looks_;  // each node and whether it was shown
    float scaleY_ = 1;                                                   // the screen's, before the photo
    bool taking_ = false;
};
