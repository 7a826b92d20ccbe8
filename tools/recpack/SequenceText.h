#pragma once

// A recorded input sequence as text, one event a line, so that a recording can be read,
// edited and committed:
//   screen <width> <height>      the screen it plays on (first, once)
//   design <width> <height>      the size its points are given in (default: the screen's)
//   <time> down <key>            a key pressed (an engine key name, or code:<0 to 255>)
//   <time> up <key>              a key released
//   <time> press <button>        a mouse button pressed (left, right, middle)
//   <time> release <button>      a mouse button released
//   <time> point <x> <y>         the mouse put on a point of the design size
//   <time> mouse <buttons> <dx> <dy>   one raw mouse event, in screen pixels
//   <time> raw <type> <code> <a> <b>   one raw event of any other kind
//   <time> mark <name>           a named point in time for the tests
// A time is milliseconds from the start, or "+<ms>" after the line before. A point is
// written as a move far to the top left, which the playback clamps to the corner, then the
// move to the point scaled to the screen, both at that time: the game's own warps of the
// mouse never shift a later point. Empty lines and lines from '#' are skipped.

#include "recpack/Recording.h"

#include <string>
#include <string_view>

namespace RecPack {

// False, with the line's number and what is wrong in error, for a line it cannot read: an
// unknown event, a time before the line before, a point outside the screen.
bool ParseSequence(std::string_view text, Recording& recording, std::string& error);
// The text of a recording, times relative to the line before; mouse events that make a
// point are written as one, button changes of one button as a press or a release.
std::string WriteSequence(const Recording& recording);

} // namespace RecPack
