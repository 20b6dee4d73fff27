// canopy: plays the game in a window, or headless, or under a scenario (see --help).

#include "App.h"
#include "platform/audio/AudioExport.h"
#include "platform/device/Device.h"

#include <SDL.h> // on Android and Windows this renames main to the entry point SDL calls
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--render-audio") {  // a sound to a WAV file, to hear or check with sox
        if (args.size() != 3) {
            std::cerr << "canopy: --render-audio needs a sound name and an output file" << std::endl;
            return 2;
        }
        return renderAudioToWav(args[1], args[2]) ? 0 : 1;
    }
    AppOptions options;
    std::string error;
    if (!parseCommandLine(args, options, error)) {
        std::cerr << "canopy: " << error << std::endl;
        return 2;
    }
    if (options.help) {
        std::cout << usageText();
        return 0;
    }
    if (options.version) {
        std::cout << "canopy " << Device::appVersion() << std::endl;
        return 0;
    }
    if (!options.servicesServer && !options.config.headless && !displayAvailable()) {
        std::cerr << "canopy: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset); "
                     "run with --headless to play without one"
                  << std::endl;
        return 1;
    }
    App app(std::move(options));
    return app.run();
}
