// Fuzz target: the particle-file loader, with the emitter run and drawn.
//
// The input is one particle file. The emitter is made from it, started,
// restarted, stopped and run for frames (endless or not, as the input's size
// picks), and drawn. Nothing may crash, leak or hit undefined behaviour, and
// the live particles never outnumber the pool.
#include <cstdint>

#include "engine/scene/particles.h"
#include "fuzz_support.h"

using namespace engine;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpStage();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile("fuzz.plist", data, size);
    Particles* p = Particles::create("fuzz.plist");
    fuzz::check(p != nullptr, "an emitter is made from any file");
    p->setPosition(48, 32);
    if (size % 3 == 0) p->setDuration(-1);
    Stage::instance().getRunningScene()->addChild(p);
    fuzz::stepAndDraw(4);
    p->resetSystem();
    fuzz::stepAndDraw(8);
    p->stopSystem();
    fuzz::stepAndDraw(2);
    fuzz::check(p->getParticleCount() <= 512, "live particles fit the pool");
    fuzz::tearDown();
    return 0;
}
