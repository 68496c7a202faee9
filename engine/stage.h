#pragma once
// Stage: the fixed-step frame loop, the running scene and its fade
// transitions, the view and design resolution, queued input, and the hooks
// the hosts observe (URL opener, end of the application).
//
// One frame, in order: deliver queued input; run the main-thread queue and the
// pollers (network); advance actions and updates; advance the transition;
// draw (when a drawer wants this frame); drain the autorelease pool.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/ref.h"
#include "engine/input/events.h"
#include "engine/scene/view.h"

namespace engine {

class Scene;

struct GLContextAttrs {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

enum class ResolutionPolicy { ExactFit };

class Stage {
public:
    // The current engine context's stage (engine/context.h).
    static Stage& instance();

    // --- view ---
    bool hasView() const { return !viewName_.empty(); }
    // Creates the view (the host's window or the headless framebuffer) under a name.
    void createView(const std::string& name) { viewName_ = name; }
    const std::string& getViewName() const { return viewName_; }
    void setGLContextAttrs(const GLContextAttrs& a) { glAttrs_ = a; }
    const GLContextAttrs& getGLContextAttrs() const { return glAttrs_; }
    // The frame in pixels (the window's or the headless framebuffer's size) and
    // the design resolution stretched to it: the context's view (engine/scene/view.h).
    void setFrameSize(int width, int height) { View::instance().setFrameSize(width, height); }
    Size getFrameSize() const { return View::instance().frameSize(); }
    void setDesignResolution(float width, float height, ResolutionPolicy) {
        View::instance().setDesignResolution(width, height);
    }
    Size getDesignResolution() const { return View::instance().designResolution(); }
    // The visible design area (the whole design size under exact fit).
    Size getVisibleSize() const { return View::instance().visibleSize(); }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    // Pixels per design unit on each axis.
    float getScaleX() const { return View::instance().scaleX(); }
    float getScaleY() const { return View::instance().scaleY(); }
    // Pixel position (origin top left, y down) to design coordinates.
    Vec2 pixelToDesign(float px, float py) const { return View::instance().pixelToDesign(px, py); }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }

    // --- time ---
    // Seconds of game time per frame (default 1/30).
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return interval_; }
    // Frames and game seconds since launch.
    int64_t getFrame() const { return frame_; }
    double getTime() const { return static_cast<double>(frame_) * interval_; }
    // Background: no frames advance until startAnimation.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Advances one frame (nothing while stopped or ended).
    void step();

    // --- scenes ---
    // Runs the first scene at once, without a transition.
    void runWithScene(Scene* scene);
    // Replaces the running scene through a fade of `seconds` via colour (black).
    // The new scene enters when the fade starts and finishes entering when it
    // ends; the old one exits then. No input is delivered during the fade. The
    // old scene is frozen at once (Node::freeze): nothing it scheduled runs
    // after this call, in this frame or later.
    void replaceScene(Scene* scene, double seconds, Color3B color = Color3B::black());
    Scene* getRunningScene() const { return running_.get(); }
    bool isTransitioning() const { return static_cast<bool>(outgoing_) || static_cast<bool>(pending_); }
    // What to draw now: the outgoing scene in the first half of a fade, the running
    // one otherwise; with the colour overlay's alpha (0..1).
    Scene* getSceneToDraw() const;
    float getFadeAlpha() const;
    Color3B getFadeColor() const { return fadeColor_; }

    // --- input (queued; delivered at the start of the next frame) ---
    void queueTouchBegan(int id, Vec2 design);
    void queueTouchMoved(int id, Vec2 design);
    void queueTouchEnded(int id, Vec2 design);
    void queueTouchCancelled(int id, Vec2 design);
    void queueKey(KeyCode code, bool pressed);
    size_t activeTouchCount() const { return touches_.size(); }
    // Something of the host's own over the whole game (the desktop's advertisement
    // panel) while covered() holds: a touch that begins then is the host's, and
    // neither it nor its moves and end reach the game, in every host alike. A
    // touch that began before goes on to its end. Null (the default, and after
    // reset): nothing covers the game.
    void setTouchCover(std::function<bool()> covered) { touchCover_ = std::move(covered); }

    // --- hooks ---
    // Opens a URL through the host (the trace records it); returns whether a host took it.
    // Every link out of the game comes here: a gate, when set, sees it first.
    bool openURL(const std::string& url);
    void setURLOpener(std::function<bool(const std::string&)> fn) { urlOpener_ = std::move(fn); }
    // A check in front of the URL opener. It returns false to let the URL open at
    // once, or true when it holds the URL: nothing opens then, until it calls
    // `open` (only the first call counts; it may never call it).
    using URLGate = std::function<bool(const std::string& url, std::function<void()> open)>;
    void setURLGate(URLGate gate) { urlGate_ = std::move(gate); }
    // Ends the application: records `exit` and tells the host, which stops the loop.
    void end();
    bool hasEnded() const { return ended_; }
    void setEndHandler(std::function<void()> fn) { endHandler_ = std::move(fn); }
    // Called every frame after the main-thread queue (network polling). Returns an id.
    int addPoller(std::function<void()> fn);
    void removePoller(int id);
    // The drawer runs in the draw phase of frames where it returns true from wantsFrame.
    void setDrawer(std::function<bool()> wantsFrame, std::function<void()> draw);

    // Ends every scene and forgets all state, as at process start (tests, and a host relaunch).
    void reset();

private:
    friend class Context;
    Stage();
    ~Stage();
    struct InputEvent {
        enum Kind { Began, Moved, Ended, Cancelled, KeyDown, KeyUp } kind;
        int id;
        Vec2 p;
        KeyCode key;
    };
    void deliverInput();
    void advanceTransition();
    void startPendingScene();
    void finishTransition();

    std::string viewName_;
    GLContextAttrs glAttrs_;
    bool displayStats_ = false;
    double interval_ = 1.0 / 30.0;
    int64_t frame_ = 0;
    bool animating_ = true;
    bool ended_ = false;

    RefPtr<Scene> running_;
    RefPtr<Scene> outgoing_;
    RefPtr<Scene> pending_;
    double pendingFade_ = 0;
    Color3B fadeColor_ = Color3B::black();
    double fadeLength_ = 0;
    double fadeElapsed_ = 0;
    bool sceneLeft_ = false;  // a scene exited this frame

    std::deque<InputEvent> input_;
    std::map<int, Touch> touches_;
    std::set<int> coveredTouches_;  // touches that began under the host's cover
    std::function<bool()> touchCover_;

    bool openURLNow(const std::string& url);

    std::function<bool(const std::string&)> urlOpener_;
    URLGate urlGate_;
    std::function<void()> endHandler_;
    std::vector<std::pair<int, std::function<void()>>> pollers_;
    int nextPoller_ = 1;
    std::function<bool()> wantsFrame_;
    std::function<void()> draw_;
};

}  // namespace engine
