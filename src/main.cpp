// tavolen: the command line, the host (window or headless), and the one place where run-time
// errors end the program.
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <sstream>

#include "host/headless_host.h"
#include "host/sdl_host.h"
#include "shell/command_line.h"
#include "shell/emulator.h"

namespace {

using namespace tavolen;

std::unique_ptr<Host> makeHost(const CommandLine& line) {
    if (!line.headless) {
        return std::make_unique<SdlHost>(SdlHostOptions{line.scale, line.fullscreen, line.seed});
    }
    HeadlessOptions options;
    options.startTick = line.startTick;
    options.seed = line.seed;
    if (line.scriptFile) {
        std::ifstream in(*line.scriptFile, std::ios::binary);
        if (!in) {
            throw ScriptError("cannot read the script " + *line.scriptFile);
        }
        std::stringstream text;
        text << in.rdbuf();
        options.script = parseScript(text.str(), *line.scriptFile);
    }
    return std::make_unique<HeadlessHost>(std::move(options));
}

} // namespace

int main(int argc, char** argv) {
    const CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!line.error.empty()) {
        std::cerr << "tavolen: " << line.error << " (see tavolen --help)\n";
        return usageExitCode;
    }
    if (line.help) {
        std::cout << usageText();
        return 0;
    }
    if (line.version) {
        std::cout << titleLine << '\n';
        return 0;
    }
    std::unique_ptr<Host> host;
    try {
        host = makeHost(line);
    } catch (const ScriptError& error) {
        std::cerr << "tavolen: " << error.what() << '\n';
        return usageExitCode;
    }
    auto warn = [](const std::string& warning) { std::cerr << "tavolen: warning: " << warning << '\n'; };
    try {
        return runEmulator(*host, line.run, warn);
    } catch (const RuntimeError& error) {
        host->leaveGraphics();
        std::cerr << error.what() << '\n';
        return error.number;
    } catch (const std::bad_alloc&) {
        host->leaveGraphics();
        std::cerr << "Runtime error " << errorHeapExhausted << " at heap (allocate)\n";
        return errorHeapExhausted;
    } catch (const DisplayUnavailable& error) {
        std::cerr << error.what() << '\n';
        return 1;
    } catch (const std::exception& error) {
        // Nothing the console does raises anything else; should a library call do so, the
        // window still closes and the run ends with a message rather than an abort.
        host->leaveGraphics();
        std::cerr << "tavolen: " << error.what() << '\n';
        return 1;
    }
}
