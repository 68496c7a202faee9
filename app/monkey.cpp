/*
 * Plays the game with seeded random input until the event budget is spent, a screen is stuck or
 * the game cannot be relaunched. Before each action run() lists the touchable nodes afresh, then
 * draws an action by weight; inputs pass through send(), which counts them, while the driver steps
 * frames in between. Trace events raise counters as the game reacts, and comparing these before
 * and after an input teaches which nodes answer and which lead off the screen. These marks steer
 * later choices. Random draws share one state, so adding or reordering a draw changes the rest of
 * a run.
 */
#include "app/monkey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/input/event_dispatcher.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/stage.h"

namespace bv {

using engine::Node;
using engine::Stage;
using engine::Vec2;

namespace {
// How often each kind of action is chosen (relative weights).
constexpr double kTapNode = 30, kTapPoint = 6, kDrag = 26, kFingers = 8, kBack = 1, kBackground = 1, kWait = 28;
constexpr int kMaxFingers = 5;
constexpr long kMaxWaitFrames = 60;  // two seconds
// Game seconds for which a node counts as lively after its box or opacity changed.
constexpr double kLivelySeconds = 1.0;
// A node covering more of the screen than this is a background: random points cover it.
constexpr double kBackgroundShare = 0.6;
constexpr float kMinTargetSide = 4;
constexpr size_t kMaxSeen = 1024;  // nodes remembered before the gone ones are forgotten
// Weights of a node as the start of a touch.
constexpr double kLivelyWeight = 4, kAnsweringWeight = 6, kDoorWeight = 0.02;
constexpr size_t kMaxMarks = 64;
}  // namespace

std::string MonkeyReport::summary() const {
    char head[160];
    // The 160-byte limit applies to this head alone; screen names and the stuck note are appended
    // to the string afterwards.
    snprintf(head, sizeof head, "monkey: seed %llu: %ld events, %.1f s of game time, %d launch%s; screens: ",
             static_cast<unsigned long long>(seed), events, gameSeconds, launches, launches == 1 ? "" : "es");
    std::string out = head;
    for (size_t i = 0; i < screens.size(); ++i) out += (i ? ", " : "") + screens[i];
    if (!stuck.empty()) out += "; STUCK: " + stuck;
    return out;
}

Monkey::Monkey(Driver& driver, MonkeyOptions options, MonkeyHooks hooks)
    : driver_(driver), options_(std::move(options)), hooks_(std::move(hooks)), state_(options_.seed) {
    report_.seed = options_.seed;
    engine::trace::addRecorder(this);
}

// The trace was given a bare pointer to this object, so it must be taken back before the object
// goes.
Monkey::~Monkey() { engine::trace::removeRecorder(this); }

// Only counts and notes, and sends no input: tap(), drag() and run() compare the counters before
// and after their own input to see whether the game reacted.
void Monkey::onEvent(const engine::trace::Event& e) {
    if (e.ev == "entered")
        note(e.str("name"));
    else if (e.ev == "effect" || e.ev == "anim")
        ++answers_;
    else if (e.ev == "scene" || e.ev == "exit")
        ++changes_;
}

void Monkey::note(const std::string& screen) {
    if (std::find(report_.screens.begin(), report_.screens.end(), screen) == report_.screens.end())
        report_.screens.push_back(screen);
}

// ---------------------------------------------------------------- randomness

uint64_t Monkey::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// n must not be 0, since the remainder divides by it. The lean towards low values is negligible
// for the small n used here.
size_t Monkey::below(size_t n) { return static_cast<size_t>(next() % n); }

// Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53, so the
// result is at least 0 and always below 1.
double Monkey::unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

// ---------------------------------------------------------------- where to touch

void Monkey::collectTargets() {
    targets_.clear();
    Node* scene = Stage::instance().getRunningScene();
    if (!scene) return;
    const engine::Size area = Stage::instance().getVisibleSize();
    const std::string screen = screenName();
    const double now = driver_.time();
    engine::visitInDrawOrder(
        scene,
        [&](Node* n) {
            if (n == scene) return;
            if (std::string(n->typeName()) == "LevelUp") note("LevelUp");
            const engine::Rect box = n->getWorldBoundingBox();
            const uint8_t opacity = n->getDisplayedOpacity();
            Seen& seen = seen_[n];
            // A freed node's address can be reused by another node. The entry then starts afresh,
            // with a last change so far back that a node is not lively merely for being new.
            if (seen.node.get() != n) {
                seen = {engine::WeakRef<Node>(n), box, opacity, -1e9};
            } else if (!(seen.box == box) || seen.opacity != opacity) {
                seen.box = box;
                seen.opacity = opacity;
                seen.changedAt = now;
            }
            // The filters come after the bookkeeping above, so changes of hidden nodes are
            // recorded too: a node fading in from opacity 0 is already lively when it first
            // becomes a target.
            if (opacity == 0 || box.size.width < kMinTargetSide || box.size.height < kMinTargetSide) return;
            if (box.maxX() < 0 || box.minX() > area.width || box.maxY() < 0 || box.minY() > area.height) return;
            if (box.size.width * box.size.height > kBackgroundShare * area.width * area.height) return;
            const Vec2 centre(std::clamp(box.midX(), 0.0f, area.width), std::clamp(box.midY(), 0.0f, area.height));
            // Of nodes whose centres lie within 2 units on both axes, only the first visited
            // stays, so a stack of them is not chosen more often than a single node.
            for (const Target& t : targets_)
                if (std::fabs(t.centre.x - centre.x) < 2 && std::fabs(t.centre.y - centre.y) < 2) return;
            const bool lively = now - seen.changedAt < kLivelySeconds;
            const bool door = marked(doors_, screen, centre);
            // A plain node weighs 1, a lively one 5, an answering one 7 and one that is both 11; a
            // door weighs 0.02 whatever else it is.
            const double weight =
                door ? kDoorWeight
                     : 1 + (lively ? kLivelyWeight : 0) + (marked(answering_, screen, centre) ? kAnsweringWeight : 0);
            targets_.push_back({centre, {box.size.width / 2, box.size.height / 2}, weight, door});
        },
        true);
    if (seen_.size() > kMaxSeen) {
        // Drops only entries whose node is gone; live ones stay, even if the map remains above
        // kMaxSeen.
        for (auto it = seen_.begin(); it != seen_.end();) it = it->second.node ? std::next(it) : seen_.erase(it);
    }
}

Vec2 Monkey::randomPoint() {
    const engine::Size screen = Stage::instance().getVisibleSize();
    return {static_cast<float>(unit() * screen.width), static_cast<float>(unit() * screen.height)};
}

Vec2 Monkey::nodePoint(bool start) {
    if (targets_.empty()) return randomPoint();
    double total = 0;
    for (const Target& t : targets_) total += start ? t.weight : (t.door ? kDoorWeight : 1);
    // Weighted draw: r falls by each weight in turn until it drops below 0. With weights 1, 5 and
    // 0.02 the total is 6.02; r = 3 leaves 2 after the first and -3 after the second, which is
    // taken.
    double r = unit() * total;
    // The last target is the fallback should rounding keep r from dropping below 0.
    const Target* t = &targets_.back();
    for (const Target& x : targets_) {
        if ((r -= start ? x.weight : (x.door ? kDoorWeight : 1)) < 0) {
            t = &x;
            break;
        }
    }
    // Only the first node point of an action is kept, and as the centre even when the touch lands
    // off it, because marked() compares centres.
    if (!touchedNode_) {
        touchedNode_ = true;
        firstNodePoint_ = t->centre;
    }
    if (chance(0.7)) return t->centre;
    // Off the centre, within the middle of the node.
    return {t->centre.x + t->half.x * static_cast<float>(unit() * 1.2 - 0.6),
            t->centre.y + t->half.y * static_cast<float>(unit() * 1.2 - 0.6)};
}

bool Monkey::marked(const std::vector<Mark>& marks, const std::string& screen, Vec2 p) {
    return std::any_of(marks.begin(), marks.end(), [&](const Mark& m) {
        return m.screen == screen && std::fabs(m.at.x - p.x) < 2 && std::fabs(m.at.y - p.y) < 2;
    });
}

const Monkey::Mark* Monkey::pick(const std::vector<Mark>& marks, const std::string& screen) {
    const size_t n = static_cast<size_t>(
        std::count_if(marks.begin(), marks.end(), [&](const Mark& m) { return m.screen == screen; }));
    if (n == 0) return nullptr;
    // k counts down over the matching marks: with k = 1 the second match is returned. The pointer
    // leads into marks and holds only until that list changes.
    size_t k = below(n);
    for (const Mark& m : marks)
        if (m.screen == screen && k-- == 0) return &m;
    return nullptr;
}

void Monkey::remember(std::vector<Mark>& marks, const std::string& screen, Vec2 p) {
    // A known mark keeps its place in the list, so touching it again does not make it younger.
    if (marked(marks, screen, p)) return;
    // The oldest goes first: a screen's idle animation now and then looks like an answer.
    if (marks.size() >= kMaxMarks) marks.erase(marks.begin());
    marks.push_back({screen, p});
}

std::string Monkey::screenName() const {
    engine::Scene* s = Stage::instance().getRunningScene();
    return s ? s->describe() : std::string();
}

Vec2 Monkey::anyPoint() { return chance(0.8) ? nodePoint(true) : randomPoint(); }

// ---------------------------------------------------------------- sending

void Monkey::send(const std::function<void()>& input) {
    input();
    ++report_.events;
}

void Monkey::frame() { driver_.stepFrame(); }

void Monkey::frames(long n) {
    for (long i = 0; i < n && !driver_.ended(); ++i) frame();
}

void Monkey::tap(Vec2 p) {
    const long answersBefore = answers_;
    send([&] { driver_.down(0, p); });
    frame();
    // touchedNode_ is false when the point was a random one, which leaves no node to credit.
    if (answers_ > answersBefore && touchedNode_) remember(answering_, screenName(), firstNodePoint_);
    if (chance(0.1)) frames(1 + static_cast<long>(below(20)));
    const bool cancelled = chance(0.1);
    send([&] { cancelled ? driver_.cancel(0, p) : driver_.up(0, p); });
    frame();
}

void Monkey::drag() {
    Vec2 at = chance(0.85) ? nodePoint(true) : randomPoint();
    const long answersBefore = answers_;
    send([&] { driver_.down(0, at); });
    frame();
    // A touch the game answered has most likely picked something up: carry it
    // over many nodes, quickly, as a child looks for where it goes.
    const bool answered = answers_ > answersBefore;
    if (answered && touchedNode_) remember(answering_, screenName(), firstNodePoint_);
    const std::string screen = screenName();
    // An answered touch makes 4 to 12 stops. Others make 1 to 3, with a single stop two times in
    // three: half outright, plus a third of the other half.
    const size_t stops = answered ? 4 + below(9) : 1 + (chance(0.5) ? 0 : below(3));
    for (size_t s = 0; s < stops && !driver_.ended(); ++s) {
        // Where something carried earlier got an answer is likely where this goes too.
        const Mark* goal = answered && chance(0.35) ? pick(goals_, screen) : nullptr;
        // The goal's position is copied here, before remember() below may shift or reallocate the
        // marks.
        const Vec2 to = goal ? goal->at : chance(0.85) ? nodePoint(false) : randomPoint();
        const long steps = answered ? 2 + static_cast<long>(below(4)) : 2 + static_cast<long>(below(12));
        const long answersOnTheWay = answers_;
        for (long i = 1; i <= steps && !driver_.ended(); ++i) {
            // Equal parts of a straight line, one per frame: 4 steps put the finger at a quarter,
            // half, three quarters and the end of the way.
            const Vec2 p = at + (to - at) * (static_cast<float>(i) / static_cast<float>(steps));
            send([&] { driver_.move(0, p); });
            frame();
        }
        // Answers are compared for this leg alone, so the credit goes to this stop and not to the
        // touch that began the drag.
        if (answered && answers_ > answersOnTheWay) remember(goals_, screen, to);
        at = to;
        if (chance(0.3)) frames(1 + static_cast<long>(below(3)));
    }
    const bool cancelled = chance(0.12);
    send([&] { cancelled ? driver_.cancel(0, at) : driver_.up(0, at); });
    frame();
}

void Monkey::fingers() {
    // Gives 2 to 5 fingers. Their ids start at 1, leaving 0 to the single-finger actions.
    const int n = 2 + static_cast<int>(below(kMaxFingers - 1));
    std::vector<Vec2> at(static_cast<size_t>(n));
    for (int f = 0; f < n; ++f) {
        at[f] = anyPoint();
        send([&] { driver_.down(f + 1, at[f]); });
    }
    frame();
    const long moves = static_cast<long>(below(12));
    std::vector<Vec2> to(at.size());
    for (Vec2& p : to) p = anyPoint();
    for (long i = 1; i <= moves && !driver_.ended(); ++i) {
        for (int f = 0; f < n; ++f) {
            if (chance(0.3)) continue;  // this finger rests this frame
            // Covers 30% of what is left, so a finger slows as it nears its goal: from 100 units
            // away to 70, then 49.
            at[f] = at[f] + (to[f] - at[f]) * 0.3f;
            send([&] { driver_.move(f + 1, at[f]); });
        }
        frame();
    }
    // Lifted and cancelled all in one frame, or one after another.
    const bool together = chance(0.6);
    for (int f = 0; f < n; ++f) {
        const bool cancelled = chance(0.3);
        send([&] { cancelled ? driver_.cancel(f + 1, at[f]) : driver_.up(f + 1, at[f]); });
        if (!together) frame();
    }
    frame();
    // Several touches at once: no one node to blame for a change of screen.
    touchedNode_ = false;
}

void Monkey::backKey() {
    send([&] { driver_.keyBack(); });
}

void Monkey::backgroundAndBack() {
    send([&] { driver_.background(); });
    // Touches while the game is away reach it when it is back.
    if (chance(0.5)) {
        const Vec2 p = anyPoint();
        send([&] { driver_.down(0, p); });
        send([&] { driver_.up(0, p); });
    }
    send([&] { driver_.foreground(); });
    frame();
}

void Monkey::wait() {
    // Log-uniform: from one frame to two seconds, short waits most often.
    const long n =
        std::clamp(std::lround(std::exp(unit() * std::log(static_cast<double>(kMaxWaitFrames)))), 1L, kMaxWaitFrames);
    // An empty input makes the wait use up one event, so waits count towards the budget too.
    send([] {});
    frames(n);
}

// ---------------------------------------------------------------- the run

bool Monkey::checkStuck() {
    Stage& stage = Stage::instance();
    const bool quiet =
        engine::EventDispatcher::instance().listenerCount() == 0 && !stage.isTransitioning() && !driver_.ended();
    if (!quiet) {
        // -1 means no quiet spell is being timed; a single check that is not quiet starts the
        // count over.
        stuckSince_ = -1;
        return false;
    }
    const double now = driver_.time();
    if (stuckSince_ < 0) stuckSince_ = now;
    if (now - stuckSince_ < options_.stuckSeconds) return false;
    char what[256];
    snprintf(what, sizeof what, "every listener gone and no scene change for %.1f s on %s (launch %d, t = %.3f)",
             now - stuckSince_, stage.getRunningScene() ? stage.getRunningScene()->describe().c_str() : "no scene",
             report_.launches, now);
    report_.stuck = what;
    return true;
}

void Monkey::afterAction() {
    // checkStuck() stands first so that it runs after every action, also when no screen is pinned.
    if (checkStuck() || !hooks_.reopen || options_.pinnedScreen.empty()) return;
    Stage& stage = Stage::instance();
    engine::Scene* running = stage.getRunningScene();
    if (running && running->describe() == options_.pinnedScreen) {
        strayed_ = 0;
        return;
    }
    // A reopening held up by a transition leaves strayed_ at or above the limit, so it is tried
    // again after the next action.
    if (strayed_ < options_.strayEvents || stage.isTransitioning() || driver_.ended()) return;
    strayed_ = 0;
    hooks_.reopen();
}

MonkeyReport Monkey::run() {
    launchStart_ = driver_.time();
    if (engine::Scene* s = Stage::instance().getRunningScene()) note(s->describe());
    const double total = kTapNode + kTapPoint + kDrag + kFingers + kBack + kBackground + kWait;
    // The budget is looked at between actions only, so the last action may run past it.
    while (!outOfEvents()) {
        if (driver_.ended()) {
            report_.gameSeconds += driver_.time() - launchStart_;
            // The ended launch's time was added just above, so leaving here keeps the sum after
            // the loop from counting it twice.
            if (!hooks_.relaunch || !hooks_.relaunch()) return report_;
            ++report_.launches;
            // Node records and timers belong to one launch. Doors, answering nodes and goals are
            // kept, being filed by screen name and position rather than by node.
            seen_.clear();
            stuckSince_ = -1;
            strayed_ = 0;
            launchStart_ = driver_.time();
            continue;
        }
        const long before = report_.events;
        const long changesBefore = changes_;
        // Read before the action, because a door is filed under the screen it was touched on, not
        // the one it led to.
        const std::string screen = screenName();
        touchedNode_ = false;
        collectTargets();
        // The weights add up to 100. With r = 40, taking off 30 and 6 leaves 4, and the 26 for a
        // drag brings it below 0, so a drag is played.
        double r = unit() * total;
        if ((r -= kTapNode) < 0)
            tap(nodePoint(true));
        else if ((r -= kTapPoint) < 0)
            tap(randomPoint());
        else if ((r -= kDrag) < 0)
            drag();
        else if ((r -= kFingers) < 0)
            fingers();
        else if ((r -= kBack) < 0)
            backKey();
        else if ((r -= kBackground) < 0)
            backgroundAndBack();
        else
            wait();
        // The node first touched in an action that changed the screen is a door.
        if (changes_ != changesBefore && touchedNode_) remember(doors_, screen, firstNodePoint_);
        // Events on the pinned screen are added as well; afterAction() sets the count back to 0
        // there.
        strayed_ += report_.events - before;
        afterAction();
        if (!report_.stuck.empty()) break;
    }
    report_.gameSeconds += driver_.time() - launchStart_;
    return report_;
}

}  // namespace bv
