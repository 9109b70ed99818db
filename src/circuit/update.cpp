/*
 * Advances the console by one frame and then draws it. updateCircuit runs through keys, latches,
 * ball targets, spot movement and collisions in a fixed order, where a later step sees what
 * earlier ones stored and may overrule it. Latches carry results into the next frame, as when a
 * hit turns the ball only after its target has been read. drawSpots refreshes the flags saying
 * which spots are on, and the next update moves spots by those flags.
 */
#include "circuit/update.h"

#include <string>

#include "circuit/signals.h"

namespace tavolen {

namespace {

constexpr std::int32_t computerChance = 100;   // 1 chance in 100 a frame ...
constexpr std::int32_t computerEnglishes = 1000; // ... to pick a new English 0..999

std::int16_t clampSetting(std::int32_t value) {
    return static_cast<std::int16_t>(value < lowestSetting ? lowestSetting
                                                           : (value > highestSetting ? highestSetting : value));
}

// The computer steers a player's vertical knob after the ball, and now and then its English.
void computerPlayer(PlayerSpot& player, const Console& console, ConsoleDevices& devices) {
    const std::int32_t batHeight = configValue(devices.config, ConfigKey::VBATSIZE);
    const std::int32_t ballLevel = console.ball.vertical.level();
    // Half the bat height comes off the ball's level before conversion to knob units. Multiplying
    // before dividing keeps the fraction that integer division would lose. The players have
    // already moved when this runs, so the next update is the first to steer by it.
    player.controller.verticalPot.value = wrap16((ballLevel - batHeight / 2) * potFullScale / fullScale);
    if (devices.host.random(computerChance) == 0) {
        player.controller.englishPot.value = static_cast<std::int16_t>(devices.host.random(computerEnglishes));
    }
}

} // namespace

// Two resistances side by side: 400 and 32000 give about 395. Neither may be zero.
Real parallel(Real x, Real y) { return 1 / (1 / x + 1 / y); }

Real englishCurve(Real x) {
    // Maps 0..6200 onto a 100000 track with 400 at either end and 32000 loading each half. The
    // middle stays put (3100 gives 3100), the ends pull in slightly (0 gives about 99), and the
    // travel between flattens towards the middle (1550 gives about 2397).
    const Real t = x / 6200 * 100000;
    const Real r1 = parallel(t + 400, 32000);
    const Real r2 = parallel(100400 - t, 32000);
    return r1 / (r1 + r2) * 6200;
}

void handleSpeedKeys(Console& console, ConsoleDevices& devices) {
    const KeyReader keys = devices.keys();
    if (keys.keyDown(slowerKey) || keys.keyDown(fasterKey)) {
        // Starts one step down, and the faster key adds two, for a net step up. With both keys
        // held, faster therefore wins.
        std::int32_t speed = console.ball.speed - speedStep;
        if (keys.keyDown(fasterKey)) {
            speed += 2 * speedStep;
        }
        // Limited before it is shown and stored, so the message and the ball's speed agree.
        const std::int16_t newSpeed = clampSetting(speed);
        showMessage(devices.video.message, devices.host, "Speed now " + std::to_string(newSpeed) + " %");
        console.ball.setSpeed(devices.config, newSpeed);
        // Waits for release, so one press makes one step however long it is held. The rest of the
        // frame does not run meanwhile.
        while (keys.keyDown(slowerKey) || keys.keyDown(fasterKey)) {
            devices.host.idle();
        }
    }
    if (keys.keyDown(trimLeftKey) || keys.keyDown(trimRightKey)) {
        std::int32_t trim = console.wallTrim - speedStep;
        if (keys.keyDown(trimRightKey)) {
            trim += 2 * speedStep;
        }
        // Only stored here; setUpWall turns it into a position when the wall is next drawn.
        console.wallTrim = clampSetting(trim);
        showMessage(devices.video.message, devices.host,
                    "Wall Trim now " + std::to_string(console.wallTrim) + " %");
        while (keys.keyDown(trimLeftKey) || keys.keyDown(trimRightKey)) {
            devices.host.idle();
        }
    }
}

void updateCircuit(Console& console, ConsoleDevices& devices) {
    const KeyReader keys = devices.keys();
    const ConfigTable& config = devices.config;

    handleSpeedKeys(console, devices);                                      // U1
    console.reset1Held = console.player1.controller.read(3, keys) != 0;     // U2
    console.reset2Held = console.player2.controller.read(3, keys) != 0;     // U3
    // Sampled before the ball moves, so both reset tests below judge the same position.
    const std::int16_t ballAcross = console.ball.horizontal.level();
    // A reset key turns the ball only when it lies beyond the limit on the proper side; elsewhere
    // the key leaves latch 30 alone.
    if (console.reset1Held && ballAcross < leftResetLimit) {                // U4
        console.latch30 = false;
    }
    if (console.reset2Held && ballAcross > rightResetLimit) {               // U5
        console.latch30 = true;
    }
    // Clearing latch 23 releases the ring of pin 23. It comes before the chains are tested, so
    // they see the released level.
    if (console.reset1Held || console.reset2Held) {                         // U6
        console.latch23 = false;
    }
    if (linkedTo6(console, 24) && console.rifle.rightHeld()) {              // U7
        console.latch23 = false;
    }
    if (chainActive(console, 11, 0)) {                                      // U8
        console.latch36 = false;
    }
    // Tested second, so latch 36 ends up set when both chains hold.
    if (chainActive(console, 17, 0)) {                                      // U9
        console.latch36 = true;
    }
    // Where pin 34 is wired as "34-30", the target is 0 while latch 30 is set and 6200 while it is
    // clear, so flipping the latch sends the ball back the other way.
    console.ball.horizontal.setTarget(pinLevel(console, 34));               // U10

    // U11: the English knob of the player the ball is heading away from steers its course.
    const Controller& steering = console.latch30 ? console.player2.controller : console.player1.controller;
    std::int32_t vertical = steering.read(2, keys) * fullScale / potFullScale;
    // Shifts from the bat's edge to its middle, then back by half a ball. With a bat of 800 and a
    // ball of 200 the shift is 400 - 100 = 300, so a knob level of 2600 aims the ball at 2900.
    vertical = vertical + configValue(config, ConfigKey::VBATSIZE) / 2;
    vertical = vertical - configValue(config, ConfigKey::BALLSIZE) / 2;
    if (console.wiring.connected(42, 44)) {                                 // U12
        vertical = roundHalfAway(englishCurve(static_cast<Real>(vertical)));
    }
    console.ball.vertical.setTarget(wrap16(vertical));                     // U13

    if (linkedTo6(console, 22)) {                                           // U14
        // Start 25 makes the ball the first spot, so each spot pin on the ring has to meet the
        // ball. If both chains hold, the second test wins and the latch ends clear.
        if (chainActive(console, 31, 25)) {
            console.latch30 = true;
        }
        if (chainActive(console, 35, 25)) {
            console.latch30 = false;
        }
    }
    // The flags date from the last computeEnables call. A spot that is off is not updated and
    // keeps its place.
    if (console.player1On) {                                                // U15
        console.player1.update(keys);
    }
    if (console.player2On) {                                                // U16
        console.player2.update(keys);
    }
    if (console.wallOn) {                                                   // U17
        console.wall.step();
    }
    if (console.ballOn) {                                                   // U18
        console.ball.step();
    }
    if (console.rifleOn) {                                                  // U19
        console.rifle.update(devices.host);
    }
    // Comes after the player's update, so a ring held low has the last word over the movement just
    // made.
    if (pulledLow(console, 5)) {                                            // U20
        console.player2.vertical.discharge();
    }
    if (pulledLow(console, 28)) {                                           // U21
        console.player2.horizontal.discharge();
    }
    // Comes after the reset keys have cleared the latch, so a chain that still holds sets it again
    // in the same frame.
    if (chainActive(console, 33, 0) || chainActive(console, 27, 0)) {       // U22
        console.latch23 = true;
    }
    if (linkedTo6(console, 24) && console.rifle.fired()) {                  // U23
        // The shot is a single point, the top left corner of the rifle's box, and only spots that
        // are on can be hit.
        const std::int16_t x = console.rifle.box.left;
        const std::int16_t y = console.rifle.box.top;
        const bool hit = (console.player1On && boxContains(console.player1.box, x, y)) ||
                         (console.player2On && boxContains(console.player2.box, x, y)) ||
                         (console.ballOn && boxContains(console.ball.box, x, y)) ||
                         (console.wallOn && boxContains(console.wall.box, x, y));
        if (hit) {
            console.latch23 = true;
        }
    }
    if (configValue(config, ConfigKey::AUTO1) != 0) {                       // U24
        computerPlayer(console.player1, console, devices);
    }
    if (configValue(config, ConfigKey::AUTO2) != 0) {                       // U25
        computerPlayer(console.player2, console, devices);
    }
}

void setUpWall(Console& console, ConsoleDevices& devices) {
    const ConfigTable& config = devices.config;
    std::int16_t height = fullWallHeight;
    std::int16_t width = configValue(config, ConfigKey::HWALLSIZE);
    // The trim counts in whole tens because the division comes first: 100 gives 3100, the middle
    // of the field, while 50 and 55 both give 1550.
    std::int32_t centre = std::int32_t{console.wallTrim / 10} * 3100 / 10;
    std::int16_t top = 0;
    if (linkedTo6(console, 10)) { // the short wall stands on the bottom of the field
        height = wrap16(std::int32_t{configValue(config, ConfigKey::SMALLWALLPERCENT)} * shortWallUnit);
        top = wrap16(fullScale - height);
    }
    if (linkedTo6(console, 16)) {
        width = configValue(config, ConfigKey::HWALLWIDE);
    }
    // Pin 12 replaces the trimmed centre altogether, so the trim keys have no effect on such a
    // card.
    if (linkedTo6(console, 12)) {
        centre = configValue(config, ConfigKey::HWALLEARLY);
    }
    console.wall.setSize(width, height);
    console.wall.vertical.setTarget(top);
    // The target is the left edge: a centre of 1500 and a width of 300 give 1350.
    console.wall.horizontal.setTarget(wrap16(centre - width / 2));
    console.wall.step();
}

void drawSpots(Console& console, ConsoleDevices& devices) {
    const KeyReader keys = devices.keys();
    FrameBuffer& frame = devices.video.frame;
    // Must come first, since each test below reads these flags; latches and keys changed by the
    // last update take effect here.
    computeEnables(console);                                                // D1
    if (console.player1On) {                                                // D2
        console.player1.draw(frame, devices.config, keys);
    }
    if (console.player2On) {                                                // D3
        console.player2.draw(frame, devices.config, keys);
    }
    if (console.ballOn) {                                                   // D4
        console.ball.draw(frame);
    }
    if (console.rifleOn) {                                                  // D5
        console.rifle.drawMark(frame);
    }
    if (console.wallOn) {                                                   // D6
        // Size and place are worked out anew for each drawing, so a changed trim or card shows
        // without further steps.
        setUpWall(console, devices);
        console.wall.draw(frame);
    }
}

} // namespace tavolen
