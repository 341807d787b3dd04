/*
 * Holds the application icon as XPM text and hands it out by resource id. The first string, "32 32
 * 8 1", gives width, height, colour count and characters per pixel, so 1 + 8 + 32 = 41 strings
 * must follow that layout. Changing the size or the palette means changing this header too.
 */
#include "resources/Icons.h"

#include "resources/ResourceIds.h"

namespace resources {
namespace {

// A camera block seen from the front: body, lens ring, pupil with a highlight, status lamp.
const char* const kAppIcon32[] = {
    "32 32 8 1",
    "  c None",
    "b c #2F4F6F",
    "t c #3F6A92",
    "r c #C8D0D8",
    "l c #405060",
    "k c #101820",
    "h c #9CD0FF",
    "o c #E04848",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "       bbbbbb                   ",
    "      bbbbbbbb                  ",
    "      bbbbbbbb                  ",
    "     bbbbbbbbbbbbbbbbbbbbbb     ",
    "   bttttttttttttttttttttttttb   ",
    "   tttttttttttttttttttttttttt   ",
    "  bbttttttttrrrrrrrrttttttttbb  ",
    "  bbbbbbbbbrrrllllrrrbbbooobbb  ",
    "  bbbbbbbbrrllllllllrrbbooobbb  ",
    "  bbbbbbbrrllllllllllrrbbbbbbb  ",
    "  bbbbbbbrrllhhkkklllrrbbbbbbb  ",
    "  bbbbbbbrlllhhkkkklllrbbbbbbb  ",
    "  bbbbbbbrlllkkkkkklllrbbbbbbb  ",
    "  bbbbbbbrlllkkkkkklllrbbbbbbb  ",
    "  bbbbbbbrlllkkkkkklllrbbbbbbb  ",
    "  bbbbbbbrrlllkkkklllrrbbbbbbb  ",
    "  bbbbbbbrrllllllllllrrbbbbbbb  ",
    "  bbbbbbbbrrllllllllrrbbbbbbbb  ",
    "  bbbbbbbbbrrrllllrrrbbbbbbbbb  ",
    "   bbbbbbbbbrrrrrrrrbbbbbbbbb   ",
    "   bbbbbbbbbbbbbbbbbbbbbbbbbb   ",
    "     bbbbbbbbbbbbbbbbbbbbbb     ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
};

}  // namespace

// The array carries neither a length nor a closing null, so a reader has to take the number of
// rows from the first string. The rows are static and stay owned here; an id other than kAppIcon
// gives nullptr.
const char* const* FindIconXpm(int id) { return id == kAppIcon ? kAppIcon32 : nullptr; }

}  // namespace resources
