/*
 * Starts programs as child processes and gives a test its own X server to run them against.
 * XvfbServer looks for a free display number, keeps the server as a ChildProcess and waits for its
 * socket; Xdotool then runs commands with the environment it holds. The exit status of a child can
 * be collected from the system just once, so running, waitForExit, stop and the destructor all go
 * through reap, which stores it in exitCode_. Waits with a time limit are built on waitUntil,
 * which polls.
 */
#include "xvfb_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

// The first match in PATH order wins, an empty PATH entry stands for the current directory, and an
// empty result means nothing was found.
std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::filesystem::path candidate =
            std::filesystem::path(folder.empty() ? "." : folder) / name;
        // X_OK also succeeds for a directory that may be searched, hence the second test.
        if (::access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate)) {
            return candidate.string();
        }
    }
    return {};
}

// Returns once the fork is done, so a failed chdir or exec shows up later as exit code 126 or 127.
// The child changes directory before execv, so a relative program path is resolved against
// directory.
ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& directory,
                           const std::vector<std::string>& environment,
                           const std::filesystem::path& outPath,
                           const std::filesystem::path& errPath) {
    // Everything the child needs is prepared before the fork.
    std::vector<std::string> entries = environment;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || err < 0) {
        throw std::runtime_error("cannot create the output files of " + program);
    }
    pid_ = ::fork();
    if (pid_ < 0) {
        ::close(out);
        ::close(err);
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        const int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (::chdir(directory.c_str()) != 0) {
            ::_exit(126);
        }
        // putenv keeps the pointer instead of copying the text, so entries must live until execv.
        // They are added to the inherited environment.
        for (auto& entry : entries) {
            ::putenv(entry.data());
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out);
    ::close(err);
}

ChildProcess::~ChildProcess() {
    if (!exitCode_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        reap(true);
    }
}

// Returns true once the child has ended. Without block, waitpid gives 0 for a child that is still
// running, which counts as false.
bool ChildProcess::reap(bool block) {
    if (exitCode_) {
        return true;
    }
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    if (done != pid_) {
        return false;
    }
    // A child killed by a signal gets 128 plus its number, so SIGKILL (9) gives 137.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

bool ChildProcess::running() {
    return !reap(false);
}

// An empty result means the time ran out; the child is then still running.
std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    waitUntil([this] { return reap(false); }, timeout);
    return exitCode_;
}

void ChildProcess::stop(std::chrono::milliseconds grace) {
    if (reap(false)) {
        return;
    }
    ::kill(pid_, SIGTERM);
    if (!waitForExit(grace)) {
        ::kill(pid_, SIGKILL);
        reap(true);
    }
}

namespace {

// A display number is taken while a live server holds its lock file, or while its socket
// exists without a lock (a server that keeps none). The lock of a dead server Xvfb clears itself.
bool displayTaken(int number) {
    const std::filesystem::path socket = "/tmp/.X11-unix/X" + std::to_string(number);
    const std::filesystem::path lock = "/tmp/.X" + std::to_string(number) + "-lock";
    std::ifstream lockFile(lock);
    if (!lockFile) {
        return std::filesystem::exists(socket);
    }
    long pid = 0;
    // A lock without a usable process number counts as taken; kill with 0 or a negative number
    // would address process groups.
    if (!(lockFile >> pid) || pid <= 0) {
        return true;
    }
    // Signal 0 only tests whether the process exists; EPERM means it does, but under another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

XvfbServer::XvfbServer(const std::string& xvfbProgram) {
    for (int number = 90; number <= 120; ++number) {
        const std::string name = ":" + std::to_string(number);
        const std::filesystem::path socket = "/tmp/.X11-unix/X" + std::to_string(number);
        if (displayTaken(number)) {
            continue;
        }
        std::error_code ignored;
        std::filesystem::remove(socket, ignored); // a dead server's socket would look ready
        if (std::filesystem::exists(socket)) {
            continue;
        }

        server_.emplace(
            xvfbProgram,
            std::vector<std::string>{name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
            std::filesystem::temp_directory_path(), std::vector<std::string>{}, "/dev/null",
            "/dev/null");
        // The socket appears once the server accepts clients; a server that lost the race for
        // this number to another one ends at once, and the next number is tried.
        const bool up =
            waitUntil([&] { return std::filesystem::exists(socket) || !server_->running(); },
                      std::chrono::seconds(15));
        // The wait also ends when the server dies, so it must be checked again here.
        if (up && server_->running()) {
            display_ = name;
            return;
        }
        // Destroying the ChildProcess kills a server that is running but never became ready.
        server_.reset();
    }
    throw std::runtime_error("no Xvfb server could be started on :90 to :120");
}

XvfbServer::~XvfbServer() {
    // SIGTERM lets the server remove its socket and lock, so the number is free again.
    if (server_) {
        server_->stop();
    }
}

RunResult Xdotool::run(const std::vector<std::string>& args, int timeoutSeconds) const {
    return e2e::run(program_, args, directory_, {environment_}, timeoutSeconds);
}

// The condition is tested before the clock, so it runs at least once even with a timeout of zero.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace e2e
