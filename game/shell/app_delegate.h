#pragma once
// The application's start-up and background/foreground handlers, called by
// every host (window and headless).

class AppDelegate {
public:
    // Sets up the view, design resolution, frame interval and search paths and
    // runs the first scene. Always reports success.
    bool applicationDidFinishLaunching();
    // Stops the frame loop (sound keeps playing).
    void applicationDidEnterBackground();
    // Starts the frame loop again.
    void applicationWillEnterForeground();
};
