/*
 * Turns the argument list into a CommandLine and supplies the usage text. One pass walks the list,
 * and the two lambdas inside the loop take the argument after an option by moving the shared index
 * on. The first error ends the pass and leaves the fields set so far as they are, so error has to
 * be looked at before the rest is used. Help and version only set flags, and the pass goes on
 * after them.
 */
#include "shell/command_line.h"

#include "host/host.h"

namespace tavolen {

std::string usageText() {
    return "Usage: tavolen [options] [CARD]\n"
           "  --headless          no window, virtual clock, as fast as the machine allows\n"
           "  --script FILE       timed input and screenshots (headless)\n"
           "  --frames N          end after N frames as if Escape had been pressed\n"
           "  --trace FILE        one CSV line of console state per frame\n"
           "  --seed N            seed of the random generator\n"
           "  --start-tick N      first tick count of the headless clock\n"
           "  --scale N           window size 320N x 240N\n"
           "  --fullscreen        start in fullscreen\n"
           "  --help, --version\n";
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // rfind limited to position 0 is a prefix test. A single dash does not make an option, so
        // "-x" names the card file.
        if (optionsEnded || argument.rfind("--", 0) != 0) {
            if (!line.run.cardFile) {
                line.run.cardFile = argument; // further arguments are ignored
            }
            continue;
        }
        // Only the first "--" gets here. After it, "--headless" or a second "--" is taken as a
        // card name by the test above.
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Options with a value take the next argument.
        auto value = [&](std::string& into) {
            if (i + 1 >= arguments.size()) {
                line.error = "option " + argument + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like: "--script --headless" names a
            // script file "--headless". Moving i on keeps the loop from seeing it again, while
            // argument still refers to the option for the messages.
            into = arguments[++i];
            return true;
        };
        auto number = [&](std::int64_t low, std::int64_t high) -> std::optional<std::int64_t> {
            std::string text;
            // value has already set the error.
            if (!value(text)) {
                return std::nullopt;
            }
            auto parsed = parseWholeNumber(text, low, high);
            if (!parsed) {
                line.error = "bad value '" + text + "' for " + argument + " (a whole number " +
                             std::to_string(low) + ".." + std::to_string(high) + ")";
            }
            return parsed;
        };
        if (argument == "--help") {
            line.help = true;
        } else if (argument == "--version") {
            line.version = true;
        } else if (argument == "--headless") {
            line.headless = true;
        } else if (argument == "--fullscreen") {
            line.fullscreen = true;
        } else if (argument == "--script") {
            std::string file;
            if (value(file)) {
                line.scriptFile = file;
            }
        } else if (argument == "--trace") {
            std::string file;
            if (value(file)) {
                line.run.traceFile = file;
            }
        } else if (argument == "--frames") {
            // The frame loop tests its limit after a frame has run, so 1 is the smallest limit it
            // can honour.
            if (auto n = number(1, INT64_MAX)) {
                line.run.frameLimit = *n;
            }
        } else if (argument == "--seed") {
            // The range is that of the target type, so the cast loses nothing.
            if (auto n = number(0, UINT32_MAX)) {
                line.seed = static_cast<std::uint32_t>(*n);
            }
        } else if (argument == "--start-tick") {
            if (auto n = number(0, ticksPerDay - 1)) {
                line.startTick = static_cast<std::int32_t>(*n);
            }
        } else if (argument == "--scale") {
            if (auto n = number(1, 16)) {
                line.scale = static_cast<int>(*n);
            }
        } else {
            line.error = "unknown option " + argument;
        }
        // One test serves all branches, including the errors set inside value and number, and
        // returns before a later argument can overwrite the message.
        if (!line.error.empty()) {
            return line;
        }
    }
    // Done after the loop, so it holds wherever --script stands among the options.
    if (line.scriptFile) {
        line.headless = true; // a script drives the virtual clock, which only the headless run has
    }
    return line;
}

} // namespace tavolen
