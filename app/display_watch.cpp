#include "app/display_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

namespace bv {

namespace {

bool g_lost = false;

// Xlib's own handler of a broken connection prints a line and exits at once;
// this one returns, so that Xlib goes on to the exit handler below. Called on
// the thread whose call found the connection broken: the main thread, which
// makes SDL's video calls.
int onIOError(Display*) { return 0; }

// Returning leaves the display closed: later requests on it do nothing.
void onConnectionLost(Display*, void*) { g_lost = true; }

}  // namespace

bool watchDisplayConnection(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    // SDL loads libX11 itself; the handler is looked up there, so that an older libX11 without it still runs.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return false;
    using SetExitHandler = void (*)(Display*, void (*)(Display*, void*), void*);
    using SetIOHandler = int (*(*)(int (*)(Display*)))(Display*);
    auto setExit = reinterpret_cast<SetExitHandler>(dlsym(x11, "XSetIOErrorExitHandler"));
    auto setIO = reinterpret_cast<SetIOHandler>(dlsym(x11, "XSetIOErrorHandler"));
    dlclose(x11);  // still loaded by SDL
    // Without the exit handler (libX11 before 1.7) a returning handler would be followed by exit() all the same.
    if (!setExit || !setIO) return false;
    setExit(info.info.x11.display, onConnectionLost, nullptr);
    setIO(onIOError);
    return true;
}

bool displayConnectionLost() { return g_lost; }

}  // namespace bv
