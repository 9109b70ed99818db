// A private X server for the window tests, programs run in the background beside it, and
// xdotool to send it real key and pointer events.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace e2e {

// The full path of `name` on PATH; empty when it is not installed.
std::string findProgram(const std::string& name);

// A program running in the background in `directory`, with standard input from /dev/null, its
// output in two files and the extra environment entries ("NAME=value"). The destructor kills it
// if it is still running.
class ChildProcess {
  public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::filesystem::path& directory,
                 const std::vector<std::string>& environment, const std::filesystem::path& outPath,
                 const std::filesystem::path& errPath);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running();
    // The exit code once the program has ended (128 + N after signal N); nothing on a timeout.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    // SIGTERM, then SIGKILL if it has not ended within `grace`.
    void stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

  private:
    bool reap(bool block);
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

// Xvfb on the first free display of :90 to :120, with a 1280 x 1024 screen; stopped by the
// destructor. Throws when no server comes up.
class XvfbServer {
  public:
    explicit XvfbServer(const std::string& xvfbProgram);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    const std::string& display() const { return display_; }
    std::string environment() const { return "DISPLAY=" + display_; }

  private:
    std::string display_;
    std::optional<ChildProcess> server_;
};

// xdotool against one server.
class Xdotool {
  public:
    Xdotool(std::string program, const XvfbServer& server, std::filesystem::path directory)
        : program_(std::move(program)), environment_(server.environment()),
          directory_(std::move(directory)) {}
    RunResult run(const std::vector<std::string>& args, int timeoutSeconds = 30) const;

  private:
    std::string program_;
    std::string environment_;
    std::filesystem::path directory_;
};

// Asks `condition` every 50 ms until it holds (true) or `timeout` has passed (false).
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

} // namespace e2e
