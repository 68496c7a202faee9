#pragma once
// A clean engine for a test: stage reset, a memory recorder on the trace, and
// helpers to run a scene and advance frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/trace.h"
#include "engine/scene/scene.h"
#include "engine/stage.h"

namespace bvtest {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs a fresh plain scene (entered at once) and returns its layer-less root.
    engine::Scene* runEmptyScene();
    // Advances n frames.
    void frames(int n);
    // Advances whole frames covering seconds.
    void seconds(double s);
    // Events of one kind recorded so far.
    std::vector<engine::trace::Event> events(const std::string& kind) const;
    engine::trace::MemoryRecorder recorder;
};

}  // namespace bvtest
