/*
 * Builds the console's starting state: wiring, rifle and cleared latches first, then the spot
 * enables, and the saved settings last, so that a saved wall trim replaces the default of 100.
 */
#include "shell/console.h"

#include "circuit/signals.h"
#include "shell/settings.h"

namespace tavolen {

Console::Console(const ConfigTable& config, Host& host, const std::filesystem::path& settingsFile)
    : player1(config, true), player2(config, false), ball(config), wall(0, 0) {
    wall.setTimeConstants(configValue(config, ConfigKey::WALLCAP), configValue(config, ConfigKey::WALLCAP));
    wiring = CardWiring{};
    rifle.setUp(config, host);
    latch23 = false;
    reset1Held = false;
    reset2Held = false;
    latch30 = false;
    latch36 = false;
    computeEnables(*this);
    wallTrim = 100;
    loadSettingsFile(*this, config, settingsFile);
}

} // namespace tavolen
