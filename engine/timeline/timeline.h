#pragma once
// Timeline: a scene file's keyframed animations, run as an action on the node
// the file was loaded as. Frame-based at the file's rate, scaled by the time
// speed; one named animation plays at a time. The node holds it only while it
// runs there (until the node's actions are stopped): code that keeps using a
// timeline retains it (RefPtr), and it stays harmless once its node is gone.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/scene/action_base.h"

namespace engine {

class Node;

class Timeline : public Action {
public:
    // The file's animations and tracks (autoreleased), or null if the file is missing or invalid.
    // Each file is parsed once and shared by every timeline made from it.
    static Timeline* create(const std::string& file);
    // Forgets the parsed files, so that the next create reads its file again
    // (tools that rewrite a file under one name; timelines made keep their data).
    static void forgetParsedFiles();
    ~Timeline() override;

    // Plays an animation's frame range from its start, looping or stopping on its end.
    // An unknown name is reported as missing and changes nothing.
    void play(const std::string& animation, bool loop);
    // Applies frame n now and stops advancing.
    void gotoFrameAndPause(int frame);
    // Plays frames start..end from start.
    void gotoFrameAndPlay(int start, int end, bool loop);
    void pause() { playing_ = false; }
    void resume() { playing_ = true; }
    // Multiplies the frame rate (0.5 plays at half speed).
    void setTimeSpeed(float speed) { speed_ = speed < 0 ? 0 : speed; }
    float getTimeSpeed() const { return speed_; }
    bool isPlaying() const { return playing_; }
    // The frame shown (fractional while playing).
    double getCurrentFrame() const { return frame_; }
    const std::string& getCurrentAnimation() const { return animation_; }
    bool hasAnimation(const std::string& name) const;
    const std::string& getFile() const { return file_; }
    int getFrameRate() const { return frameRate_; }

    double getDuration() const override;
    bool bindsAtOnce() const override { return true; }
    void startWithTarget(Node* target) override;
    double step(double dt) override;

    struct Data;
    // The files parsed in one engine context (engine/context.h), by name; create uses the current context's.
    struct ParsedFiles {
        std::map<std::string, std::shared_ptr<const Data>> byName;
        static ParsedFiles& current();
    };

private:
    Timeline() = default;
    void apply(double frame);
    std::string nodeName() const;
    // Was bound to a node that is gone: every call does nothing.
    bool isOrphan() const;

    std::shared_ptr<const Data> data_;
    std::string file_;
    int frameRate_ = 60;
    // Weak: whoever keeps a timeline (a screen's Anim) may keep it past its node,
    // and every call on it is harmless then.
    WeakRef<Node> node_;
    std::vector<WeakRef<Node>> bound_;  // the node of each track, by track index
    double frame_ = 0;
    int start_ = 0, end_ = 0;
    bool loop_ = false;
    bool playing_ = false;
    float speed_ = 1;
    std::string animation_;
};

}  // namespace engine
