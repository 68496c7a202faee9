#include "app/game_app.h"

#include <memory>

#include "game/shell/app_delegate.h"

namespace bv {

AppHandlers gameHandlers() {
    auto app = std::make_shared<AppDelegate>();
    return {[app] { app->applicationDidFinishLaunching(); }, [app] { app->applicationDidEnterBackground(); },
            [app] { app->applicationWillEnterForeground(); }};
}

}  // namespace bv
