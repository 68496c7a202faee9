#pragma once
// The window's connection to its display. On X11, a lost connection (the
// server shut down, the window's client killed) makes Xlib end the process
// with exit() from inside whichever SDL call noticed it, mid-frame. Watched,
// the call returns instead and the host ends the game as a closed window does.
struct SDL_Window;

namespace bv {

// Takes over the connection-loss exit of the window's X11 display (libX11 1.7
// and later); false where there is no such display or handler (Xlib's own exit stays).
bool watchDisplayConnection(SDL_Window* window);
// Whether the watched connection has been lost; every later call on it does nothing.
bool displayConnectionLost();

}  // namespace bv
