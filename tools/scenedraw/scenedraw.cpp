// scenedraw SCENE BITMAP
//
// Reads a scene file, a short list of drawing commands, and writes the picture as an 8-bit
// Windows bitmap of 320 x 200 pixels whose colour table holds the 27 colours of the console's
// colour cube (palette index n is colour number n = 9 red + 3 green + blue, each digit 0, 1 or 2
// standing for the channel levels 0, 128 and 255). ovlpack turns that bitmap into an overlay.
//
// Scene commands, one a line; '#' starts a comment; coordinates are pixels, x 0..319, y 0..199,
// both ends included; COLOUR is a colour name or a colour number 0..26:
//   fill COLOUR                         the whole picture
//   rect X0 Y0 X1 Y1 COLOUR             a filled rectangle
//   frame X0 Y0 X1 Y1 COLOUR [THICK]    the outline of a rectangle, THICK pixels wide (1)
//   hline X0 X1 Y COLOUR [THICK]        a horizontal line, THICK rows downward from Y (1)
//   vline X Y0 Y1 COLOUR [THICK]        a vertical line, THICK columns rightward from X (1)
//   dash X Y0 Y1 ON OFF COLOUR [THICK]  a dashed vertical line: ON pixels drawn, OFF skipped
//   hdash X0 X1 Y ON OFF COLOUR [THICK] a dashed horizontal line
//   circle CX CY R COLOUR               the outline of a circle
//   disc CX CY R COLOUR                 a filled circle
//   tri X0 Y0 X1 Y1 X2 Y2 COLOUR        a filled triangle
//   checker X0 Y0 X1 Y1 SIZE COLOUR COLOUR  squares of SIZE pixels, the first colour at X0 Y0
// Drawing outside the picture is clipped. Later commands paint over earlier ones.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int pictureWidth = 320;
constexpr int pictureHeight = 200;
constexpr int cubeColours = 27;
constexpr std::array<std::uint8_t, 3> channelLevels{0, 128, 255}; // digits 0, 1, 2

struct Picture {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(pictureWidth * pictureHeight, 0);

    void plot(int x, int y, std::uint8_t colour) {
        if (x >= 0 && x < pictureWidth && y >= 0 && y < pictureHeight) {
            pixels[static_cast<std::size_t>(y * pictureWidth + x)] = colour;
        }
    }
    void rect(int x0, int y0, int x1, int y1, std::uint8_t colour) {
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                plot(x, y, colour);
            }
        }
    }
};

// Colour names, each a colour number of the cube (9 r + 3 g + b, digits 0..2).
const std::map<std::string, int>& colourNames() {
    static const std::map<std::string, int> names{
        {"black", 0},       {"navy", 1},         {"blue", 2},          {"dark green", 3},
        {"teal", 4},        {"azure", 5},        {"green", 6},         {"spring green", 7},
        {"cyan", 8},        {"maroon", 9},       {"purple", 10},       {"violet", 11},
        {"olive", 12},      {"grey", 13},        {"gray", 13},         {"sky", 14},
        {"lime", 15},       {"pale green", 16},  {"pale cyan", 17},    {"red", 18},
        {"rose", 19},       {"magenta", 20},     {"orange", 21},       {"salmon", 22},
        {"pink", 23},       {"yellow", 24},      {"pale yellow", 25},  {"white", 26},
    };
    return names;
}

struct SceneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class LineReader {
  public:
    LineReader(const std::string& line, int number) : words_(split(line)), number_(number) {}

    bool empty() const { return next_ >= words_.size(); }
    std::string word() {
        if (empty()) {
            fail("a value is missing");
        }
        return words_[next_++];
    }
    int number() {
        const std::string text = word();
        try {
            std::size_t used = 0;
            const int value = std::stoi(text, &used);
            if (used == text.size()) {
                return value;
            }
        } catch (const std::exception&) {
        }
        fail("'" + text + "' is not a whole number");
    }
    int optionalNumber(int otherwise) { return empty() ? otherwise : number(); }
    // A colour is a number 0..26 or a name, which may be two words ("dark green").
    std::uint8_t colour() {
        const std::string first = word();
        if (!first.empty() && first.front() >= '0' && first.front() <= '9') {
            const int value = std::stoi(first);
            if (value < 0 || value >= cubeColours) {
                fail("colour number " + first + " is not 0..26");
            }
            return static_cast<std::uint8_t>(value);
        }
        if (!empty()) {
            const auto two = colourNames().find(first + " " + words_[next_]);
            if (two != colourNames().end()) {
                ++next_;
                return static_cast<std::uint8_t>(two->second);
            }
        }
        const auto one = colourNames().find(first);
        if (one == colourNames().end()) {
            fail("'" + first + "' names no colour");
        }
        return static_cast<std::uint8_t>(one->second);
    }
    void finish() {
        if (!empty()) {
            fail("'" + words_[next_] + "' is one value too many");
        }
    }
    [[noreturn]] void fail(const std::string& why) const {
        throw SceneError("line " + std::to_string(number_) + ": " + why);
    }

  private:
    static std::vector<std::string> split(const std::string& line) {
        std::vector<std::string> words;
        std::istringstream in(line.substr(0, line.find('#')));
        for (std::string w; in >> w;) {
            for (char& c : w) {
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            }
            words.push_back(w);
        }
        return words;
    }
    std::vector<std::string> words_;
    std::size_t next_ = 0;
    int number_;
};

void dashed(Picture& picture, bool vertical, int fixed, int from, int to, int on, int off,
            std::uint8_t colour, int thick, const LineReader& line) {
    if (on < 1 || off < 0) {
        line.fail("a dash needs ON of 1 or more and OFF of 0 or more");
    }
    if (from > to) std::swap(from, to);
    for (int p = from; p <= to; p += on + off) {
        const int end = std::min(p + on - 1, to);
        if (vertical) {
            picture.rect(fixed, p, fixed + thick - 1, end, colour);
        } else {
            picture.rect(p, fixed, end, fixed + thick - 1, colour);
        }
    }
}

void circle(Picture& picture, int cx, int cy, int r, std::uint8_t colour, bool filled) {
    const int outer = r * r + r;      // points within half a pixel of the radius
    const int inner = (r - 1) * (r - 1) + (r - 1);
    for (int y = -r; y <= r; ++y) {
        for (int x = -r; x <= r; ++x) {
            const int d = x * x + y * y;
            if (d <= outer && (filled || d > inner)) {
                picture.plot(cx + x, cy + y, colour);
            }
        }
    }
}

void triangle(Picture& picture, std::array<int, 6> p, std::uint8_t colour) {
    auto edge = [](int ax, int ay, int bx, int by, int x, int y) {
        return static_cast<long>(bx - ax) * (y - ay) - static_cast<long>(by - ay) * (x - ax);
    };
    const int minX = std::min({p[0], p[2], p[4]});
    const int maxX = std::max({p[0], p[2], p[4]});
    const int minY = std::min({p[1], p[3], p[5]});
    const int maxY = std::max({p[1], p[3], p[5]});
    for (int y = minY; y <= maxY; ++y) {
        for (int x = minX; x <= maxX; ++x) {
            const long e0 = edge(p[0], p[1], p[2], p[3], x, y);
            const long e1 = edge(p[2], p[3], p[4], p[5], x, y);
            const long e2 = edge(p[4], p[5], p[0], p[1], x, y);
            if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) {
                picture.plot(x, y, colour);
            }
        }
    }
}

void drawLine(Picture& picture, const std::string& text, int number) {
    LineReader line(text, number);
    if (line.empty()) {
        return;
    }
    const std::string command = line.word();
    if (command == "fill") {
        picture.rect(0, 0, pictureWidth - 1, pictureHeight - 1, line.colour());
    } else if (command == "rect") {
        const int x0 = line.number(), y0 = line.number(), x1 = line.number(), y1 = line.number();
        picture.rect(x0, y0, x1, y1, line.colour());
    } else if (command == "frame") {
        int x0 = line.number(), y0 = line.number(), x1 = line.number(), y1 = line.number();
        const std::uint8_t colour = line.colour();
        const int t = line.optionalNumber(1);
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        picture.rect(x0, y0, x1, y0 + t - 1, colour);
        picture.rect(x0, y1 - t + 1, x1, y1, colour);
        picture.rect(x0, y0, x0 + t - 1, y1, colour);
        picture.rect(x1 - t + 1, y0, x1, y1, colour);
    } else if (command == "hline") {
        const int x0 = line.number(), x1 = line.number(), y = line.number();
        const std::uint8_t colour = line.colour();
        picture.rect(x0, y, x1, y + line.optionalNumber(1) - 1, colour);
    } else if (command == "vline") {
        const int x = line.number(), y0 = line.number(), y1 = line.number();
        const std::uint8_t colour = line.colour();
        picture.rect(x, y0, x + line.optionalNumber(1) - 1, y1, colour);
    } else if (command == "dash" || command == "hdash") {
        const bool vertical = command == "dash";
        int fixed = 0, from = 0, to = 0;
        if (vertical) {
            fixed = line.number();
            from = line.number();
            to = line.number();
        } else {
            from = line.number();
            to = line.number();
            fixed = line.number();
        }
        const int on = line.number(), off = line.number();
        const std::uint8_t colour = line.colour();
        dashed(picture, vertical, fixed, from, to, on, off, colour, line.optionalNumber(1), line);
    } else if (command == "circle" || command == "disc") {
        const int cx = line.number(), cy = line.number(), r = line.number();
        if (r < 0) {
            line.fail("a radius cannot be negative");
        }
        circle(picture, cx, cy, r, line.colour(), command == "disc");
    } else if (command == "tri") {
        std::array<int, 6> corners{};
        for (int& c : corners) {
            c = line.number();
        }
        triangle(picture, corners, line.colour());
    } else if (command == "checker") {
        const int x0 = line.number(), y0 = line.number(), x1 = line.number(), y1 = line.number();
        const int size = line.number();
        if (size < 1) {
            line.fail("a checker square needs a SIZE of 1 or more");
        }
        const std::uint8_t first = line.colour();
        const std::uint8_t second = line.colour();
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                picture.plot(x, y, ((x - x0) / size + (y - y0) / size) % 2 == 0 ? first : second);
            }
        }
    } else {
        line.fail("'" + command + "' is not a scene command");
    }
    line.finish();
}

void putLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFFu));
    }
}

// BITMAPFILEHEADER, BITMAPINFOHEADER, 256 colour table entries, then the rows bottom up.
std::vector<std::uint8_t> bitmapBytes(const Picture& picture) {
    constexpr std::uint32_t headerBytes = 14 + 40 + 256 * 4;
    constexpr std::uint32_t fileBytes = headerBytes + pictureWidth * pictureHeight; // 65078
    std::vector<std::uint8_t> out;
    out.reserve(fileBytes);
    out.push_back('B');
    out.push_back('M');
    putLittleEndian(out, fileBytes, 4);
    putLittleEndian(out, 0, 4);
    putLittleEndian(out, headerBytes, 4);
    putLittleEndian(out, 40, 4);
    putLittleEndian(out, pictureWidth, 4);
    putLittleEndian(out, pictureHeight, 4);
    putLittleEndian(out, 1, 2);  // planes
    putLittleEndian(out, 8, 2);  // bits per pixel
    putLittleEndian(out, 0, 4);  // no compression
    putLittleEndian(out, pictureWidth * pictureHeight, 4);
    putLittleEndian(out, 2835, 4); // 72 dots an inch
    putLittleEndian(out, 2835, 4);
    putLittleEndian(out, 256, 4);
    putLittleEndian(out, 0, 4);
    for (int i = 0; i < 256; ++i) {
        const int n = i < cubeColours ? i : 0;
        out.push_back(channelLevels[static_cast<std::size_t>(n % 3)]);       // blue
        out.push_back(channelLevels[static_cast<std::size_t>(n / 3 % 3)]);   // green
        out.push_back(channelLevels[static_cast<std::size_t>(n / 9 % 3)]);   // red
        out.push_back(0);
    }
    for (int y = pictureHeight - 1; y >= 0; --y) {
        for (int x = 0; x < pictureWidth; ++x) {
            out.push_back(picture.pixels[static_cast<std::size_t>(y * pictureWidth + x)]);
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: scenedraw SCENE BITMAP\n";
        return 64;
    }
    std::ifstream scene(argv[1], std::ios::binary);
    if (!scene) {
        std::cerr << "scenedraw: cannot read " << argv[1] << '\n';
        return 1;
    }
    Picture picture;
    try {
        int number = 0;
        for (std::string text; std::getline(scene, text);) {
            ++number;
            if (!text.empty() && text.back() == '\r') {
                text.pop_back();
            }
            drawLine(picture, text, number);
        }
    } catch (const SceneError& error) {
        std::cerr << "scenedraw: " << argv[1] << " " << error.what() << '\n';
        return 1;
    }
    const std::vector<std::uint8_t> bytes = bitmapBytes(picture);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::cerr << "scenedraw: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
