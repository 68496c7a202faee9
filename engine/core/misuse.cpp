#include "engine/core/misuse.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

void reportMisuse(const char* what, const char* file, int line) {
    fprintf(stderr, "[brightvale] engine misuse: %s (%s:%d)\n", what, file, line);
    fflush(stderr);
    std::abort();
}

}  // namespace engine
