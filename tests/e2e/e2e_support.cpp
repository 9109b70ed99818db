/*
 * Starts a real program in a throwaway directory and turns what it leaves behind into values a
 * test can compare. A ScratchDir holds the input files, run starts the program there and collects
 * both output streams and an exit code, and the readers then take apart the text, CSV or PNG it
 * produced. Trace is built on readCsv, and the pixel counters work on the Shot that readShot
 * decodes. A ScratchDir must outlive the run and the reads, because its destructor deletes the
 * directory.
 */
#include "e2e_support.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace e2e {

ScratchDir::ScratchDir() {
    std::random_device device;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() /
                         ("tavolen-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(device()));
        // create_directory returns false when the name already exists, so a clash leads to another
        // random name. path_ is set only for a directory made here, so the destructor does not
        // delete someone else's.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("no scratch directory");
}

ScratchDir::~ScratchDir() {
    // The error_code overloads keep filesystem errors from throwing out of the destructor.
    std::error_code ignored;
    // Give back write permission to anything a test made read-only, then remove it all.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // A directory gets its permissions before increment steps into it, so one that a test
        // closed off can still be opened and walked.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::write(const std::string& name, const std::string& content) const {
    std::filesystem::create_directories((path_ / name).parent_path());
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out << content;
}

void ScratchDir::writeBytes(const std::string& name, const std::vector<std::uint8_t>& content) const {
    write(name, std::string(content.begin(), content.end()));
}

std::string ScratchDir::read(const std::string& name) const {
    // A file that cannot be opened reads as an empty string; a Trace built from that throws.
    std::ifstream in(path_ / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ScratchDir::exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::filesystem::path& directory, const std::vector<std::string>& environment,
              int timeoutSeconds) {
    int outPipe[2];
    int errPipe[2];
    if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    // The child leaves this block only through execv or _exit, so it does not run the test
    // program's own destructors and exit handlers a second time.
    if (child == 0) {
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        const int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, 0);
        // 126 reports a directory that could not be entered and 127 a program that could not be
        // started; both reach the caller as exitCode.
        if (::chdir(directory.c_str()) != 0) {
            ::_exit(126);
        }
        // putenv keeps the pointer rather than a copy, which works because the strings live until
        // execv replaces the process.
        for (const auto& entry : environment) {
            ::putenv(const_cast<char*>(entry.c_str()));
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    RunResult result;
    // Both pipes are drained in one loop, since a child blocked on a full error pipe would not
    // finish its output. The parent's write ends are closed by now; otherwise read would not
    // report the end when the child exits.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool timedOut = false;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        // Zero means the wait ran out and a negative value may be an interruption by a signal;
        // either way the top of the loop works out the time left again and decides.
        if (::poll(fds, 2, static_cast<int>(left)) <= 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            // Once the writer is gone and the pipe is empty, only POLLHUP may be set; the read
            // then returns 0 and the stream is counted as finished.
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP)) != 0) {
                char buffer[65536];
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n <= 0) {
                    ::close(fds[i].fd);
                    // poll skips negative descriptors, and so does the cleanup after a timeout.
                    fds[i].fd = -1;
                    --open;
                } else {
                    (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
                }
            }
        }
    }
    // The kill comes before waitpid, which would otherwise wait for a child that has not ended.
    if (timedOut) {
        ::kill(child, SIGKILL);
        for (auto& fd : fds) {
            if (fd.fd >= 0) {
                ::close(fd.fd);
            }
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The timeout is tested first, because the killed child would otherwise show as 128 + 9 = 137.
    if (timedOut) {
        result.exitCode = -2;
    } else if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else {
        // A child ended by a signal gets 128 plus the signal's number, so a segmentation fault
        // (11) gives 139.
        result.exitCode = 128 + WTERMSIG(status);
    }
    return result;
}

RunResult runTavolen(const ScratchDir& dir, const std::vector<std::string>& args,
                     const std::vector<std::string>& environment) {
    return run(TAVOLEN_BINARY, args, dir.path(), environment);
}

RunResult runOvlpack(const ScratchDir& dir, const std::vector<std::string>& args) {
    return run(OVLPACK_BINARY, args, dir.path());
}

std::string standardIni(const std::string& overrides) {
    return "; test tuning\r\n"
           "HBATCAP=20\r\nVBATCAP=20\r\nHBALLCAP=60\r\nVBALLCAP=60\r\n"
           "HDAMPCAP=120\r\nVDAMPCAP=120\r\nRIFLECAP=10\r\nWALLCAP=5\r\n"
           "HBATSIZE=100\r\nVBATSIZE=800\r\nHWALLSIZE=100\r\nHWALLWIDE=300\r\n"
           "HWALLEARLY=1500\r\nSMALLWALLPERCENT=50\r\nBALLSIZE=200\r\n"
           "AUTO1=0\r\nAUTO2=0\r\nLEGEND=0\r\nBATACC=4\r\nBATDEC=2\r\n"
           "ENGACC=4\r\nENGDEC=2\r\nENGVIS=1\r\nTCOLOUR=18\r\nCOLOUR=26\r\n" +
           overrides;
}

std::array<std::uint8_t, 3> Shot::at(int x, int y) const {
    // In a shot 320 wide, pixel (5, 191) starts at (191 * 320 + 5) * 3 = 183375. Only an index
    // past the end of rgb throws: x = 320 in row 0 reads the first pixel of row 1.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) * 3;
    return {rgb.at(i), rgb.at(i + 1), rgb.at(i + 2)};
}

Shot readShot(const std::filesystem::path& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        throw std::runtime_error("cannot read PNG " + path.string());
    }
    // The first call fills in the size; the format set here makes the second convert to 8-bit RGB.
    // PNG_IMAGE_SIZE depends on it too, giving 192000 bytes for 320 x 200.
    image.format = PNG_FORMAT_RGB;
    Shot shot;
    shot.width = static_cast<int>(image.width);
    shot.height = static_cast<int>(image.height);
    shot.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        throw std::runtime_error("cannot decode PNG " + path.string());
    }
    return shot;
}

std::vector<std::vector<std::string>> readCsv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string cell;
        // Adjacent commas give an empty field, so a,,b has three, but a trailing comma adds none:
        // a,b, has two.
        while (std::getline(cells, cell, ',')) {
            fields.push_back(cell);
        }
        rows.push_back(fields);
    }
    return rows;
}

PixelBounds boundsOfColour(const Shot& shot, std::array<std::uint8_t, 3> colour) {
    PixelBounds bounds;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (shot.at(x, y) != colour) {
                continue;
            }
            // The first match replaces the defaults; without this, left and top would stay at 0.
            // With no match, right and bottom stay at -1, so width and height work out as 0.
            if (bounds.count == 0) {
                bounds.left = bounds.right = x;
                bounds.top = bounds.bottom = y;
            }
            bounds.left = std::min(bounds.left, x);
            bounds.right = std::max(bounds.right, x);
            bounds.top = std::min(bounds.top, y);
            bounds.bottom = std::max(bounds.bottom, y);
            ++bounds.count;
        }
    }
    return bounds;
}

int litPixels(const Shot& shot) {
    int lit = 0;
    for (std::size_t i = 0; i + 2 < shot.rgb.size(); i += 3) {
        if (shot.rgb[i] != 0 || shot.rgb[i + 1] != 0 || shot.rgb[i + 2] != 0) {
            ++lit;
        }
    }
    return lit;
}

Trace::Trace(const std::string& text) {
    auto table = readCsv(text);
    if (table.empty()) {
        throw std::runtime_error("empty trace");
    }
    header_ = table.front();
    rows_.assign(table.begin() + 1, table.end());
    // Rows are checked against the header here, so that a header position found by index is valid
    // in every row.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].size() != header_.size()) {
            throw std::runtime_error("trace row " + std::to_string(i) + " has " +
                                     std::to_string(rows_[i].size()) + " fields, the header " +
                                     std::to_string(header_.size()));
        }
    }
}

bool Trace::hasColumn(const std::string& column) const {
    return std::find(header_.begin(), header_.end(), column) != header_.end();
}

std::size_t Trace::index(const std::string& column) const {
    const auto it = std::find(header_.begin(), header_.end(), column);
    if (it == header_.end()) {
        throw std::runtime_error("no trace column " + column);
    }
    return static_cast<std::size_t>(it - header_.begin());
}

std::int64_t Trace::at(std::size_t frame, const std::string& column) const {
    const std::string& cell = rows_.at(frame).at(index(column));
    std::size_t used = 0;
    // stoll stops at the first character that does not fit, so 12x uses 2 of 3 characters and is
    // refused below instead of passing as 12. A cell with no number at all makes stoll itself
    // throw.
    const long long value = std::stoll(cell, &used);
    if (used != cell.size()) {
        throw std::runtime_error("trace cell '" + cell + "' is not a whole number");
    }
    return value;
}

std::vector<std::string> textLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        const bool last = end == std::string::npos;
        if (last) {
            end = text.size();
        }
        std::string line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
        begin = last ? text.size() : end + 1;
    }
    return lines;
}

} // namespace e2e
