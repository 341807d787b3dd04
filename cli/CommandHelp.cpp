/*
 * Finds the help text of a single command and detects the request for it. RunCommand looks up the
 * handler first, so an unknown name has already ended as a usage error. It then passes the
 * command's words to AsksForHelp and, on true, writes what CommandHelp returns and exits with
 * kExitDone, before a trace file is made or a port opened. The texts live in one constant table,
 * separate from the handler table in Commands.cpp, so a command added there needs an entry here
 * too, or its help comes out empty.
 */
#include "CommandHelp.h"

#include <algorithm>

namespace cli {
namespace {

// Both members view string literals, which last for the whole run. That lets the table be
// constexpr and lets CommandHelp hand out a view without copying the text.
struct HelpEntry {
    // Has to be spelled exactly as the name in kCommands, because the same typed word is looked up
    // in both tables.
    std::string_view command;
    // Written to stdout as it stands, so the text carries its own line breaks, the last one
    // included. Neighbouring literals are joined by the compiler: a line without its \n would run
    // into the next one, and a comma between two lines would split the entry.
    std::string_view text;
};

// clang-format off
constexpr HelpEntry kHelp[] = {
    {"params",
     "Usage: morvenctl [OPTIONS] params\n"
     "Reads the camera parameter block.\n"
     "JSON keys: baud, parity, frame_rate_code, curve_valid, curve_offset, ircut, focus_manual,\n"
     "curve_length.\n"},
    {"user",
     "Usage: morvenctl [OPTIONS] user read\n"
     "       morvenctl [OPTIONS] user defaults\n"
     "       morvenctl [OPTIONS] user write [--no-verify] [KEY=VALUE...]\n"
     "read      the user data block from the camera\n"
     "defaults  the block the settings file's defaults make (no port opened)\n"
     "write     reads the block, replaces the given fields, writes it and reads it back:\n"
     "          exit 1 names the fields that differ; --no-verify skips the read-back\n"
     "Keys (JSON keys too): baud, parity, curve, frame_rate, address, mode, curve_valid,\n"
     "offset1, offset2, manual_focus, manual_wb, reserved, flags, daynight, brightness.\n"},
    {"limits",
     "Usage: morvenctl [OPTIONS] limits\n"
     "Reads the motor limits.\n"
     "JSON keys: zoom_max, zoom_min, focus_max, focus_min.\n"},
    {"motor",
     "Usage: morvenctl [OPTIONS] motor ZOOM FOCUS\n"
     "Moves the zoom and focus motors to the given positions (decimal, 16 bits).\n"
     "JSON keys: zoom, focus.\n"},
    {"curve",
     "Usage: morvenctl [OPTIONS] curve ZOOM\n"
     "Reads the focus curve at a zoom position.\n"
     "JSON keys: zoom, values.\n"},
    {"focus-value",
     "Usage: morvenctl [OPTIONS] focus-value ZOOM FOCUS\n"
     "Reads the focus measure at a position; exit 1 when none came.\n"
     "JSON keys: zoom, focus, value.\n"},
    {"offset",
     "Usage: morvenctl [OPTIONS] offset read\n"
     "       morvenctl [OPTIONS] offset write NEAR [FAR]\n"
     "read   the curve offset word\n"
     "write  with FAR, the word is FAR in the high byte and NEAR in the low one (each\n"
     "       -128..127); without, NEAR as a signed 16-bit word\n"
     "JSON keys: word, near, far.\n"},
    {"control",
     "Usage: morvenctl [OPTIONS] control [--protocol hitachi|pelcod|visca|custom] [--address N]\n"
     "                 ACTION [ARG] [--hold MS]\n"
     "Sends a control command (default protocol hitachi, address 1..255, default 1).\n"
     "  --hold MS   after a motion, send its stop MS milliseconds later\n"
     "Actions:\n"
     "  zoom-tele zoom-wide zoom-stop focus-far focus-near focus-stop\n"
     "  tilt-up tilt-down pan-left pan-right pan-tilt-stop   (always Pelco-D)\n"
     "  day night auto-on auto-off                           (auto-off reports the state)\n"
     "  mirror T, flip T, reset-freeze T                     (T 0 or 1)\n"
     "  preset-call N, preset-set N, preset-clear N          (N 1..255, always Pelco-D)\n"
     "  focus-auto focus-manual focus-once\n"
     "  menu-enter menu-leave menu-set menu-menu menu-back\n"
     "  camera-serial BAUD PARITY                            (4800..57600, none|even)\n"
     "  zoom-to N                                            (custom protocol)\n"},
    {"isp-write",
     "Usage: morvenctl [OPTIONS] isp-write --sensor ov10633|po3100k ADDR VALUE\n"
     "Writes one sensor register; ADDR and VALUE are hex, VALUE one byte.\n"
     "JSON keys: address, value.\n"},
    {"isp-read",
     "Usage: morvenctl [OPTIONS] isp-read --sensor ov10633|po3100k ADDR [COUNT]\n"
     "Reads COUNT sensor registers from ADDR (hex; COUNT 1 or more, at most 8 are read).\n"
     "JSON keys: address, values.\n"},
    {"calibrate-curve",
     "Usage: morvenctl [OPTIONS] calibrate-curve --min Z --max Z --step S [--save FILE]\n"
     "The focus curve calibration run from zoom Z to Z in steps of S.\n"
     "  --save FILE   append the result record to FILE (.txt added to a name without one)\n"
     "JSON keys: zoom_min, zoom_max, step, count, results.\n"},
    {"calibrate-offset",
     "Usage: morvenctl [OPTIONS] calibrate-offset [--min LO --max HI] [--near|--no-near]\n"
     "                 [--far|--no-far] [--write|--no-write] [--near-offset N]\n"
     "The curve offset calibration run; an option left out comes from the settings file.\n"
     "  --near-offset N   the near offset used when the near end is not calibrated\n"
     "                    (-128..127); --no-near with --write needs it\n"
     "JSON keys: near, far, word, written, near_measures, far_measures.\n"},
    {"download",
     "Usage: morvenctl [OPTIONS] download FILE\n"
     "Loads a DSP boot stream: the baud detection handshake, then FILE in 4096-byte blocks.\n"
     "JSON keys: bytes, blocks.\n"},
    {"send",
     "Usage: morvenctl [OPTIONS] send [--hex] TEXT\n"
     "The terminal's send: TEXT with its terminating zero byte, or with --hex the bytes of\n"
     "its tokens of one or two hex digits.\n"
     "JSON keys: bytes.\n"},
    {"monitor",
     "Usage: morvenctl [OPTIONS] monitor [--seconds N]\n"
     "Prints what arrives, as hex, until N seconds have passed or it is interrupted.\n"
     "JSON keys: hex, bytes.\n"},
    {"ports",
     "Usage: morvenctl [OPTIONS] ports\n"
     "Lists the ports as the console's port panel names them.\n"
     "JSON keys: ports (each with name and device).\n"},
    {"station",
     "Usage: morvenctl station --recipe FILE --ports COMn,COMn,... [--label COMn=LABEL ...] [--db URL]\n"
     "Runs the recipe on every port at once, each step a morvenctl command of its own.\n"
     "  --recipe FILE   JSON: steps named as morvenctl's commands, \"args\" their options,\n"
     "                  \"expect\" their JSON keys, exactly or within [low, high]\n"
     "  --label P=L     the module's label on port P (may be repeated)\n"
     "  --db URL        the results store: a SQLite path, or postgresql://... (default:\n"
     "                  $XDG_DATA_HOME/Morven/results.sqlite)\n"
     "stdout: one JSON line per step result (port, label, step, index, values, verdict, failed,\n"
     "message, time, seconds); stderr: a summary. Exit 0 all passed, 1 any failed or interrupted,\n"
     "2 bad usage, 3 a port could not be opened, 4 the store could not be written.\n"},
    {"results",
     "Usage: morvenctl [--json] results [--db URL] [--label L] [--since T] [--csv]\n"
     "Lists the step results the store holds, oldest first.\n"
     "  --since T   UTC, YYYY-MM-DD[THH:MM[:SS[.mmm]]]\n"
     "  --csv       comma-separated with a heading line (default: tab-separated)\n"
     "JSON keys: results (each with run, station, recipe, recipe_hash, operator, port, device,\n"
     "label, camera_verdict, index, step, verdict, values, failed, message, started, ended).\n"},
    {"report",
     "Usage: morvenctl report [--db URL] [--run N] [--station ID]\n"
     "Writes a station run (default: this station's latest) as an HTML page to stdout.\n"},
};
// clang-format on

}  // namespace

// Walks the table from the top and returns the first entry with the given name. The returned view
// points into the table's literals and not into the argument, so it stays valid after the caller's
// string is gone.
std::string_view CommandHelp(std::string_view command)
{
    // A linear scan is enough for a table this short that is searched once per run, and it leaves
    // the entries free to stand in any order.
    for (const HelpEntry& entry : kHelp) {
        // The whole name is compared, case included. "curve" does not match "calibrate-curve", and
        // "focus" does not find "focus-value".
        if (entry.command == command)
            return entry.text;
    }
    // A default string_view has length 0 and a null data pointer, so a caller tests it with
    // empty() and must not pass data() on as a C string.
    return {};
}

// Looks at the raw words before the handler parses them, so `motor --help` prints the help
// although ZOOM and FOCUS are absent. The position does not matter either: a --help standing where
// an option's value would go also counts.
bool AsksForHelp(const std::vector<std::string>& words)
{
    // Without a "--" the search gives words.end() and the whole list is scanned. With the words
    // "--", "--help" it stops at index 0, the range is empty and the result is false, so the
    // second word stays an ordinary argument, such as text for `send`.
    const auto end = std::find(words.begin(), words.end(), "--");
    // Words are matched whole, so "--help=1" and "-hx" do not count. An empty range gives false,
    // which covers a command typed with no words.
    return std::any_of(words.begin(), end, [](const std::string& word) { return word == "--help" || word == "-h"; });
}

}  // namespace cli
