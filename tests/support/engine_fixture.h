#pragma once
// A clean engine for a test: a fresh engine context for each test (made with
// the fixture, before anything of a derived fixture, and destroyed last), a
// memory recorder on its trace, and helpers to run a scene and advance frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/context.h"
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
    engine::trace::MemoryRecorder recorder;  // outlives the context, which may still record while it ends

private:
    engine::Context context_;
};

}  // namespace bvtest
