#include "support/game_harness.h"

#include <cstdlib>
#include <sstream>

#include "app/game_app.h"
#include "engine/core/log.h"
#include "engine/stage.h"
#include "engine/storage/files.h"
#include "game/shell/app_delegate.h"

namespace bvtest {

GameHarness::GameHarness() : driver_(std::make_unique<bv::Driver>(bv::gameHandlers())) {
    engine::setLogEcho(getenv("BV_QUIET") == nullptr);
    engine::trace::addRecorder(&recorder_);
}

GameHarness::~GameHarness() {
    driver_->shutdown();
    engine::trace::removeRecorder(&recorder_);
}

void GameHarness::launch(const std::string& writable) {
    bv::HostOptions options;
    options.assets = BV_TEST_ASSETS;
    options.feedServer = kNoFeedServer;
    options.writable = writable.empty() ? writable_.path() : writable;
    options.headless = true;
    ASSERT_TRUE(driver_->launch(options));
}

void GameHarness::setUpOnly(const std::string& writable) {
    bv::HostOptions options;
    options.assets = BV_TEST_ASSETS;
    options.feedServer = kNoFeedServer;
    options.writable = writable.empty() ? writable_.path() : writable;
    driver_ = std::make_unique<bv::Driver>(bv::AppHandlers{});
    ASSERT_TRUE(driver_->launch(options));
    for (const char* p : AppDelegate::searchPaths()) engine::Files::instance().addSearchPath(p);
}

void GameHarness::frames(int n) {
    for (int i = 0; i < n; ++i) driver_->stepFrame();
}

void GameHarness::advance(double seconds) { driver_->advance(seconds); }

engine::trace::Event GameHarness::until(const std::string& kind,
                                        const std::vector<std::pair<std::string, std::string>>& fields,
                                        double timeout) {
    size_t from = mark();
    engine::trace::Event found;
    auto match = [&] {
        for (size_t i = from; i < recorder_.events.size(); ++i) {
            const auto& e = recorder_.events[i];
            if (e.ev != kind) continue;
            bool ok = true;
            for (const auto& [k, v] : fields) ok = ok && e.get(k) && e.str(k) == v;
            if (ok) {
                found = e;
                return true;
            }
        }
        return false;
    };
    if (!driver_->advanceUntil(match, timeout)) {
        ADD_FAILURE() << "no " << kind << " event within " << timeout << " s; recent events:\n" << describe({}, from);
    }
    return found;
}

engine::Vec2 GameHarness::point(const std::string& where) {
    bool ok = false;
    engine::Vec2 p = driver_->resolvePoint(where, ok);
    EXPECT_TRUE(ok) << "cannot resolve " << where;
    return p;
}

void GameHarness::tap(const std::string& where) { tap(point(where)); }

void GameHarness::tap(engine::Vec2 p) { driver_->tap(p); }

std::vector<engine::trace::Event> GameHarness::events(const std::string& kind, size_t from) const {
    std::vector<engine::trace::Event> out;
    for (size_t i = from; i < recorder_.events.size(); ++i)
        if (recorder_.events[i].ev == kind) out.push_back(recorder_.events[i]);
    return out;
}

std::string GameHarness::describe(const std::vector<std::string>& kinds, size_t from) const {
    std::ostringstream out;
    for (size_t i = from; i < recorder_.events.size(); ++i) {
        const auto& e = recorder_.events[i];
        bool wanted = kinds.empty();
        for (const auto& k : kinds) wanted = wanted || e.ev == k;
        if (!wanted) continue;
        out << e.toJson() << "\n";
    }
    return out.str();
}

double GameHarness::now() const { return engine::Stage::instance().getTime(); }

}  // namespace bvtest
