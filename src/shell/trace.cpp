/*
 * Writes the console's state as CSV, a header line and then a row for each frame. Header and row
 * are built apart, and position alone ties a value to its name, so a field added, dropped or moved
 * in one needs the same change in the other. TraceWriter writes the header when it opens the file,
 * and each call of write adds a row.
 */
#include "shell/trace.h"

#include <array>
#include <string_view>

namespace tavolen {

namespace {

// Must keep the order of the appendSpot calls in traceRow.
constexpr std::array<std::string_view, 5> spotNames = {"player1", "player2", "ball", "wall", "rifle"};

// The comma goes in front, so the row must already hold its first field, and no comma is left at
// the end.
void appendField(std::string& row, std::int64_t value) {
    row += ',';
    row += std::to_string(value);
}

// Six fields, in the order of the suffixes H, V, Left, Top, Right and Bottom in traceHeader.
void appendSpot(std::string& row, const Spot& spot) {
    appendField(row, spot.horizontal.level());
    appendField(row, spot.vertical.level());
    appendField(row, spot.box.left);
    appendField(row, spot.box.top);
    appendField(row, spot.box.right);
    appendField(row, spot.box.bottom);
}

void appendPots(std::string& row, const Controller& controller) {
    appendField(row, controller.horizontalPot.value);
    appendField(row, controller.verticalPot.value);
    appendField(row, controller.englishPot.value);
}

} // namespace

std::string traceHeader() {
    std::string header = "frame,ticks,player1On,player2On,ballOn,wallOn,rifleOn,latch30,latch36,latch23,"
                         "reset1Held,reset2Held";
    for (const std::string_view name : spotNames) {
        for (const std::string_view field : {"H", "V", "Left", "Top", "Right", "Bottom"}) {
            header += ',';
            header += name;
            header += field;
        }
    }
    header += ",p1Horizontal,p1Vertical,p1English,p2Horizontal,p2Vertical,p2English,speed,wallTrim";
    return header;
}

// Gives 50 fields, as the header does: frame and ticks, 10 flags, 5 spots of 6 fields, 6 pots, the
// speed and the wall trim.
std::string traceRow(std::int64_t frame, std::int32_t ticks, const Console& console) {
    std::string row = std::to_string(frame);
    appendField(row, ticks);
    // The order is the header's, not that of the Console members, where rifleOn comes before
    // ballOn.
    for (const bool flag : {console.player1On, console.player2On, console.ballOn, console.wallOn,
                            console.rifleOn, console.latch30, console.latch36, console.latch23,
                            console.reset1Held, console.reset2Held}) {
        appendField(row, flag ? 1 : 0);
    }
    appendSpot(row, console.player1);
    appendSpot(row, console.player2);
    appendSpot(row, console.ball);
    appendSpot(row, console.wall);
    appendSpot(row, console.rifle);
    appendPots(row, console.player1.controller);
    appendPots(row, console.player2.controller);
    appendField(row, console.ball.speed);
    appendField(row, console.wallTrim);
    return row;
}

TraceWriter::TraceWriter(const std::filesystem::path& path)
    : path_(path), out_(path, std::ios::binary | std::ios::trunc) {
    // A failed open only marks the stream and throws nothing by itself, hence the test.
    if (!out_) {
        throw RuntimeError(errorAccessDenied, path_.string() + " (create)");
    }
    out_ << traceHeader() << '\n';
}

void TraceWriter::write(std::int64_t frame, std::int32_t ticks, const Console& console) {
    // One line a frame, flushed, so the trace can be followed while the window runs.
    out_ << traceRow(frame, ticks, console) << '\n' << std::flush;
    // Tested after the flush, since buffered text can fail as late as that. The stream stays
    // marked after a failure, so a header that could not be written is reported here too.
    if (!out_) {
        throw RuntimeError(errorDiskWrite, path_.string() + " (write)");
    }
}

} // namespace tavolen
