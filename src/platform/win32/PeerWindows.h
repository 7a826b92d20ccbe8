#pragma once

// The top-level windows of other programs of our user, published on the sockets of
// PeerSocket.h. We connect to each published window once and keep that connection: its
// WM_COPYDATA records travel over it both ways, and the window lives as long as it does.
// Their handles come from a range of their own, never equal to our windows' handles, and
// fit in 32 bits.

#include "platform/win32/PeerFrame.h"
#include "platform/win32/Types.h"

#include <string>
#include <vector>

namespace PeerWindows {

constexpr ULONG_PTR FirstHandle = 0x40000000;
// A published window that has not sent its title by then is skipped.
constexpr int TitleWait = 1000;
// A peer that has not confirmed a record by then is taken for dead and its connection closed.
constexpr int ReceiptWait = 5000;
// The connections never block: what a socket does not take waits in the peer's queue, and a
// peer that leaves more than this unread (four records of the largest size) is closed.
constexpr std::size_t MaxQueued = 4 * (PeerFrame::HeaderSize + PeerFrame::MaxBody);

// Connects to every window published in the folder that is not connected yet, then returns
// all the connected ones, oldest first.
std::vector<HWND> Refresh();
// The connected windows, oldest first, without looking for new ones.
std::vector<HWND> List();
bool IsPeerWindow(HWND window);
// The title the window published; false for a handle that is no connected peer.
bool GetTitle(HWND window, std::string& title);

// WM_COPYDATA to a peer window: one record over its connection, returning once the peer
// has confirmed it (TRUE) or the connection failed or was closed (FALSE). Other messages
// are not carried.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Reads what the peers sent, waiting at most timeout milliseconds (-1 without limit) for
// the first bytes, and posts their records as WM_COPYDATA for the windows they name, with
// the peer as wParam; writes what waits in their queues. A peer that sends a malformed frame
// or a record for no window of ours is closed. False when no peer is connected.
bool Poll(int timeout);
// A record's COPYDATASTRUCT stays valid until its message has been dispatched.
void ReleaseRecord(LPARAM record);
// Closes every connection (at exit, and between tests).
void CloseAll();

} // namespace PeerWindows
