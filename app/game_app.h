#pragma once
// The game's start-up handlers packaged for a Driver.
#include "app/driver.h"

namespace bv {

// Handlers that run the game's own start-up, background and foreground code.
AppHandlers gameHandlers();

}  // namespace bv
