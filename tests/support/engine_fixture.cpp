#include "support/engine_fixture.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/main_queue.h"
#include "engine/storage/files.h"

namespace bvtest {

void EngineTest::SetUp() {
    engine::setLogEcho(getenv("BV_QUIET") == nullptr);
    engine::Files::instance().setRootPath(BV_TEST_ASSETS);
    engine::trace::addRecorder(&recorder);
}

// The scenes end before the derived fixture's members go; the context itself
// goes with the fixture.
void EngineTest::TearDown() {
    engine::Stage::instance().reset();
    engine::MainThreadQueue::instance().drain();
    engine::AutoreleasePool::instance().drain();
}

engine::Scene* EngineTest::runEmptyScene() {
    engine::Scene* scene = engine::Scene::create();
    engine::Stage::instance().runWithScene(scene);
    return scene;
}

void EngineTest::frames(int n) {
    for (int i = 0; i < n; ++i) engine::Stage::instance().step();
}

void EngineTest::seconds(double s) {
    frames(static_cast<int>(std::lround(s / engine::Stage::instance().getAnimationInterval())));
}

std::vector<engine::trace::Event> EngineTest::events(const std::string& kind) const {
    std::vector<engine::trace::Event> out;
    for (const auto& e : recorder.events)
        if (e.ev == kind) out.push_back(e);
    return out;
}

}  // namespace bvtest
