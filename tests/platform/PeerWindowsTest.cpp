/*
 * Tests windows of other programs that are reached through sockets in a folder and appear beside
 * our own windows. FakePeer and DeafPeer listen in that folder on threads of their own; a window
 * search connects to them, reads their title and gives them a handle. WM_COPYDATA sent to such a
 * handle travels as a record frame and is confirmed by a receipt. Records from a peer enter the
 * message queue and end in OwnProcedure, which collects them in g_delivered. Frames and hang-ups
 * are taken in as the test pumps messages, hence the loops that peek until a window is gone.
 */
#include "platform/win32/Messages.h"
#include "platform/win32/PeerFrame.h"
#include "platform/win32/PeerSocket.h"
#include "platform/win32/PeerWindows.h"
#include "platform/win32/TopLevelWindows.h"
#include "platform/win32/Window.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A window of another program: a listener on a second thread that sends its title to
// whoever connects, confirms every record, keeps it, and answers it with the frames the
// test chose (by default a record back to the sender, with dwData + 100).
class FakePeer {
public:
    using Answer = std::function<std::vector<std::uint8_t>(const PeerFrame::Frame&)>;

    // The socket listens before the thread starts, so a search made right after construction can
    // already find it. The thread is started in the body, when the other members are ready for
    // use.
    FakePeer(const std::string& path, std::string title) : m_title(std::move(title))
    {
        m_listener = PeerSocket::Listen(path);
        m_thread = std::thread([this] { Run(); });
    }
    // The listener is closed after the join because Run keeps accepting on it until it sees
    // m_stop.
    ~FakePeer()
    {
        m_stop = true;
        m_thread.join();
        PeerSocket::Close(m_listener);
    }
    // Returns a copy made under the lock, since the peer's thread may be adding records meanwhile.
    std::vector<PeerFrame::Frame> Records()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_records;
    }
    void SetAnswer(Answer answer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answer = std::move(answer);
    }
    bool Listening() const { return m_listener >= 0; }

    // The number the peer gives its window in the title frame. Records sent to it arrive with this
    // number, not with the handle used on our side.
    static constexpr std::uint32_t OwnWindow = 77;

private:
    // Serves one connection at a time. Accept returns at once when nobody is waiting, so the short
    // sleep keeps the loop from spinning while it still notices m_stop.
    void Run()
    {
        int connection = -1;
        PeerFrame::Reader reader;
        while (!m_stop) {
            if (connection < 0) {
                connection = PeerSocket::Accept(m_listener);
                if (connection < 0)
                    usleep(1000);
                else
                    PeerSocket::SendAll(connection, PeerFrame::WriteTitle(OwnWindow, m_title));
                continue;
            }
            std::vector<std::uint8_t> bytes;
            if (PeerSocket::Receive(connection, bytes, 10) < 0) {
                PeerSocket::Close(connection);
                connection = -1;
                // A fresh reader drops any half-received frame, so the next connection starts at a
                // frame boundary.
                reader = PeerFrame::Reader();
                continue;
            }
            reader.Append(bytes);
            PeerFrame::Frame frame;
            // One receive can bring several frames or just part of one. The loop takes the
            // complete ones, and the rest waits in the reader for more bytes.
            while (reader.Next(frame) == PeerFrame::Reader::Result::Frame) {
                if (frame.kind != PeerFrame::KindRecord)
                    continue;
                // The lock is held while the answer function runs, so that function must not call
                // Records or SetAnswer: the mutex is not recursive and the thread would block on
                // itself.
                std::lock_guard<std::mutex> lock(m_mutex);
                // The record is stored before the receipt goes out, so a test whose send has
                // returned TRUE finds it in Records without waiting.
                m_records.push_back(frame);
                PeerSocket::SendAll(connection, PeerFrame::WriteReceipt());
                PeerSocket::SendAll(connection, m_answer ? m_answer(frame) : Echo(frame));
                if (frame.data == CloseCommand) {
                    PeerSocket::Close(connection);
                    connection = -1;
                }
            }
        }
        PeerSocket::Close(connection);
    }
    static std::vector<std::uint8_t> Echo(const PeerFrame::Frame& frame)
    {
        // Sends the record back the way it came: the former sender becomes the target, and a
        // dwData of 4 returns as 104.
        return PeerFrame::WriteRecord(frame.sender, OwnWindow, frame.data + 100, frame.bytes);
    }

public:
    // A record with this dwData makes the peer hang up after its answer.
    static constexpr std::uint32_t CloseCommand = 99;

private:
    std::string m_title;
    int m_listener = -1;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<PeerFrame::Frame> m_records;
    Answer m_answer;
    std::thread m_thread;
};

// A window of another program that never reads: once connected it sends its title and the
// frames the test chose, once or again and again until the connection fails.
class DeafPeer {
public:
    DeafPeer(const std::string& path, std::vector<std::uint8_t> frames, bool repeat)
        : m_frames(std::move(frames)), m_repeat(repeat)
    {
        m_listener = PeerSocket::Listen(path);
        m_thread = std::thread([this] { Run(); });
    }
    ~DeafPeer()
    {
        m_stop = true;
        // A write that waits for room ends with the connection.
        if (const int connection = m_connection.load(); connection >= 0)
            shutdown(connection, SHUT_RDWR);
        // The connection is only shut down before the join and closed after it. The thread may
        // still be using the descriptor, whose number could be handed out again once closed.
        m_thread.join();
        PeerSocket::Close(m_connection);
        PeerSocket::Close(m_listener);
    }

private:
    void Run()
    {
        int connection = -1;
        while (!m_stop && connection < 0) {
            connection = PeerSocket::Accept(m_listener);
            if (connection < 0)
                usleep(1000);
        }
        // Stored for the destructor, which needs it to break off a write that is waiting for room.
        m_connection = connection;
        bool open = connection >= 0 && PeerSocket::SendAll(connection, PeerFrame::WriteTitle(7, "Deaf"));
        // The frames go out at least once if the title did. With m_repeat set they go out again
        // until a send fails or the test ends.
        do
            open = open && PeerSocket::SendAll(connection, m_frames);
        while (open && m_repeat && !m_stop);
        // Stays without reading and keeps the connection open, so the other side meets a full
        // socket and not a hang-up.
        while (!m_stop)
            usleep(1000);
    }

    std::vector<std::uint8_t> m_frames;
    bool m_repeat = false;
    int m_listener = -1;
    std::atomic<int> m_connection{-1};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

int CountLines(const std::string& log, const std::string& line)
{
    int count = 0;
    // Counts occurrences of the text rather than lines: two in the same line count as two.
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        ++count;
    return count;
}

struct Delivered {
    HWND sender = nullptr;
    ULONG_PTR command = 0;
    std::vector<std::uint8_t> bytes;
};
// Filled by OwnProcedure while messages are dispatched. The fixture's constructor clears it so
// that each test starts from nothing.
std::vector<Delivered> g_delivered;

LRESULT OwnProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COPYDATA)
        return DefWindowProcA(window, message, wParam, lParam);
    // The structure and its data are only valid while the message is being handled, so the bytes
    // are copied out.
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const auto* bytes = static_cast<const std::uint8_t*>(data->lpData);
    g_delivered.push_back({reinterpret_cast<HWND>(wParam), data->dwData, {bytes, bytes + data->cbData}});
    return TRUE;
}

class PeerWindowsTest : public testing::Test {
protected:
    // The folder is set and created first because the peers put their sockets into it. The window
    // made here is the sender of the test records and the target of the answers.
    PeerWindowsTest()
    {
        folder = root.Path() + "/run";
        PeerSocket::SetFolder(folder);
        EXPECT_TRUE(PeerSocket::EnsureFolder(folder));
        WNDCLASSA description{};
        description.lpfnWndProc = &OwnProcedure;
        description.lpszClassName = "PeerWindowsTest";
        RegisterClassA(&description);
        own = CreateWindowExA(0, "PeerWindowsTest", "Own", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr, nullptr, nullptr);
        g_delivered.clear();
    }
    // Connections are closed before the window they deliver to is destroyed. Messages still queued
    // are then drained so that the next test does not receive them, and the process-wide socket
    // settings are put back last.
    ~PeerWindowsTest() override
    {
        PeerWindows::CloseAll();
        DestroyWindow(own);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        PeerSocket::SetFolder("");
        PeerSocket::SetPeerUserSource(nullptr);
    }

    // The first window, walking from the first one, whose title is title.
    static HWND Find(const std::string& title)
    {
        // Starts at the top window and follows the chain, which covers our own windows as well as
        // those of the peers.
        for (HWND window = FindWindowA(nullptr, nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
            char text[256];
            GetWindowTextA(window, text, sizeof(text));
            if (title == text)
                return window;
        }
        return nullptr;
    }
    // Returns what SendMessageA answers: TRUE once the peer has confirmed the record, FALSE when
    // it cannot be sent. The call is synchronous, so the local structure and bytes live long
    // enough.
    static LRESULT SendRecord(HWND to, HWND from, ULONG_PTR command, std::vector<std::uint8_t> bytes)
    {
        COPYDATASTRUCT data{command, static_cast<DWORD>(bytes.size()), bytes.data()};
        return SendMessageA(to, WM_COPYDATA, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&data));
    }

    TempFolder root;
    std::string folder;
    HWND own = nullptr;
};

} // namespace

TEST_F(PeerWindowsTest, TheFolderIsOursAloneAndEachSocketIsOurs)
{
    struct stat status {};
    ASSERT_EQ(stat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    FakePeer peer(folder + "/peer", "Peer");
    ASSERT_EQ(stat((folder + "/peer").c_str(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        bool usable;
    };
    // This folder would pass on its own, being ours with mode 0700, so in the link case only the
    // link can be the reason for the refusal.
    const std::string target = root.Path() + "/target";
    std::filesystem::create_directory(target);
    chmod(target.c_str(), 0700);
    // Each case works on a path of its own, so what one leaves behind cannot affect the next. The
    // folder open to all needs chmod after mkdir, because mkdir's mode is reduced by the umask.
    const Case cases[] = {
        {"missing: created", [](const std::string&) {}, true},
        {"open to the group", [](const std::string& path) { mkdir(path.c_str(), 0750); }, false},
        {"open to all", [](const std::string& path) { mkdir(path.c_str(), 0777), chmod(path.c_str(), 0777); }, false},
        {"a link to a folder of ours", [&](const std::string& path) { symlink(target.c_str(), path.c_str()); }, false},
        {"a file", [&](const std::string& path) { root.Write(path.substr(root.Path().size() + 1), "x"); }, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = root.Path() + "/case" + std::to_string(n++);
        c.make(path);
        EXPECT_EQ(PeerSocket::EnsureFolder(path), c.usable) << c.name;
    }
}

TEST_F(PeerWindowsTest, APublishedWindowIsFoundAfterOursWithItsTitle)
{
    FakePeer peer(folder + "/peer", "LuaDebug Client 2");
    ASSERT_TRUE(peer.Listening());
    // Our own window comes first, and the peer follows it as the last one in the chain.
    EXPECT_EQ(FindWindowA(nullptr, nullptr), own);
    const HWND found = Find("LuaDebug Client 2");
    ASSERT_NE(found, nullptr);
    const auto value = reinterpret_cast<ULONG_PTR>(found);
    EXPECT_GE(value, PeerWindows::FirstHandle);
    EXPECT_LE(value, 0xFFFFFFFFu);
    EXPECT_TRUE(IsWindow(found));
    EXPECT_EQ(GetWindow(found, GW_HWNDNEXT), nullptr);
    // A second search keeps the one connection and its handle.
    EXPECT_EQ(Find("LuaDebug Client 2"), found);
    EXPECT_EQ(PeerWindows::List().size(), 1u);
}

TEST_F(PeerWindowsTest, SocketsNobodyAnswersAndPeersOfAnotherUserAreSkipped)
{
    // A socket file left behind by a program that is gone.
    {
        FakePeer gone(folder + "/gone", "Gone");
    }
    EXPECT_EQ(Find("Gone"), nullptr);

    FakePeer peer(folder + "/peer", "Other user");
    // Pretends that the connected program runs under another user id. The socket itself is
    // unchanged, so the refusal can only come from this check.
    PeerSocket::SetPeerUserSource([](int, uid_t& user) {
        user = getuid() + 1;
        return true;
    });
    EXPECT_EQ(Find("Other user"), nullptr);
    // When the user cannot be determined, the peer is treated like a stranger's.
    PeerSocket::SetPeerUserSource([](int, uid_t&) { return false; });
    EXPECT_EQ(Find("Other user"), nullptr);
    PeerSocket::SetPeerUserSource(nullptr);
    // The same peer is found once the real lookup is back, which shows that it was alive during
    // the refusals.
    EXPECT_NE(Find("Other user"), nullptr);
}

TEST_F(PeerWindowsTest, RecordsTravelBothWaysAndAnswersEnterTheQueue)
{
    FakePeer peer(folder + "/peer", "Peer");
    const HWND window = Find("Peer");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SendRecord(window, own, 4, {'a', 'b', 0}), TRUE);
    EXPECT_EQ(SendRecord(window, own, 5, {}), TRUE);
    const std::vector<PeerFrame::Frame> records = peer.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].window, FakePeer::OwnWindow);
    // The record carries our window's handle as its sender; the peer uses it to address its
    // answer.
    EXPECT_EQ(records[0].sender, reinterpret_cast<ULONG_PTR>(own));
    EXPECT_EQ(records[0].data, 4u);
    EXPECT_EQ(records[0].bytes, (std::vector<std::uint8_t>{'a', 'b', 0}));
    EXPECT_TRUE(records[1].bytes.empty());

    // The answers: GetMessageA waits for them as for any other message.
    for (int i = 0; i < 2; ++i) {
        MSG message{};
        ASSERT_TRUE(GetMessageA(&message, nullptr, 0, 0));
        EXPECT_EQ(message.hwnd, own);
        EXPECT_EQ(message.message, WM_COPYDATA);
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    ASSERT_EQ(g_delivered.size(), 2u);
    // The sender seen by our procedure is the handle the search returned, not the peer's own
    // number 77, so a program can reply to it directly.
    EXPECT_EQ(g_delivered[0].sender, window);
    EXPECT_EQ(g_delivered[0].command, 104u);
    EXPECT_EQ(g_delivered[0].bytes, (std::vector<std::uint8_t>{'a', 'b', 0}));
    EXPECT_EQ(g_delivered[1].command, 105u);
}

TEST_F(PeerWindowsTest, APeerThatHangsUpIsNoWindowAnyMore)
{
    FakePeer peer(folder + "/peer", "Peer");
    const HWND window = Find("Peer");
    ASSERT_NE(window, nullptr);
    // The peer sends its receipt before it hangs up, so this send still succeeds.
    EXPECT_EQ(SendRecord(window, own, FakePeer::CloseCommand, {}), TRUE);
    MSG message{};
    // The hang-up is noticed while messages are being looked for, so peeking has to go on until
    // the handle is no longer a window. PM_NOREMOVE leaves the peer's last answer in the queue.
    while (IsWindow(window))
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_EQ(SendRecord(window, own, 4, {}), FALSE);
    // Still published: a new search connects again, under a new handle.
    const HWND again = Find("Peer");
    EXPECT_NE(again, nullptr);
    // The new connection gets a different handle, so one kept from before cannot reach it by
    // mistake.
    EXPECT_NE(again, window);
}

TEST_F(PeerWindowsTest, AMalformedFrameClosesTheConnection)
{
    // Builds the 8 bytes that open a frame: the kind, then the body length, each as four bytes
    // with the low one first. The kinds used here fit into one byte.
    const auto header = [](std::uint32_t kind, std::uint32_t length) {
        std::vector<std::uint8_t> out{static_cast<std::uint8_t>(kind), 0, 0, 0};
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
        return out;
    };
    std::vector<std::uint8_t> shortRecord = PeerFrame::WriteRecord(1, 77, 4, std::vector<std::uint8_t>(8, 1));
    // The low byte of the count sits at offset 20, so this changes 8 to 9 and leaves the rest of
    // the frame intact.
    shortRecord[20] = 9; // cbData says 9, the body holds 8
    std::vector<std::uint8_t> receiptWithBody = header(PeerFrame::KindReceipt, 1);
    receiptWithBody.push_back(0);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> answer;
    };
    // The two oversized rows announce a length but send no body, so the refusal has to come from
    // the header alone and not wait for the bytes. The last row is well formed and fails only
    // because its target is no window here.
    const Case cases[] = {
        {"a body beyond the maximum", header(PeerFrame::KindRecord, PeerFrame::MaxBody + 1)},
        {"a body of 4 GB", header(PeerFrame::KindRecord, 0xFFFFFFFFu)},
        {"an unknown kind", header(9, 0)},
        {"a byte count the body does not hold", shortRecord},
        {"a receipt with a body", receiptWithBody},
        {"a record for no window of ours", PeerFrame::WriteRecord(0x7777, 77, 4, {})},
    };
    int n = 0;
    for (const Case& c : cases) {
        FakePeer peer(folder + "/peer" + std::to_string(n), "Peer " + std::to_string(n));
        ++n;
        const std::vector<std::uint8_t> answer = c.answer;
        peer.SetAnswer([answer](const PeerFrame::Frame&) { return answer; });
        const HWND window = Find("Peer " + std::to_string(n - 1));
        ASSERT_NE(window, nullptr) << c.name;
        // The receipt comes first; the malformed answer then closes the connection.
        EXPECT_EQ(SendRecord(window, own, 4, {}), TRUE) << c.name;
        MSG message{};
        while (IsWindow(window))
            PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
        // Nothing of the refused answer may have reached the message queue.
        EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) << c.name;
    }
}

TEST_F(PeerWindowsTest, APeerThatNeverReadsIsClosedOnceItsQueueIsFull)
{
    // The peer confirms in advance every record it will be sent, then reads nothing: the
    // socket fills, then the queue, and the send that would pass the queue's bound fails.
    std::vector<std::uint8_t> receipts;
    // 64 receipts match the upper limit of the send loop below, so no send is left waiting for its
    // confirmation.
    for (int i = 0; i < 64; ++i) {
        const std::vector<std::uint8_t> receipt = PeerFrame::WriteReceipt();
        receipts.insert(receipts.end(), receipt.begin(), receipt.end());
    }
    DeafPeer peer(folder + "/deaf", receipts, false);
    const HWND window = Find("Deaf");
    ASSERT_NE(window, nullptr);
    testing::internal::CaptureStderr();
    int sent = 0;
    // Sends the largest records allowed until one is refused. The limit of 64 ends the loop if
    // that never happens, and the check on sent then fails.
    while (sent < 64 && SendRecord(window, own, 4, std::vector<std::uint8_t>(PeerFrame::MaxRecordBytes, 1)) == TRUE)
        ++sent;
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_LT(sent, 64);
    // The queue alone has to hold about MaxQueued / MaxBody records before the refusal, with one
    // allowed for rounding: a bound of ten bodies would need at least 9 successful sends. What the
    // socket takes up comes on top.
    EXPECT_GE(static_cast<std::size_t>(sent), PeerWindows::MaxQueued / PeerFrame::MaxBody - 1);
    EXPECT_FALSE(IsWindow(window));
    // The closing and its reason are each logged exactly once.
    EXPECT_EQ(CountLines(log, "connexion fermee"), 1) << log;
    EXPECT_EQ(CountLines(log, "ne lit plus"), 1) << log;
}

TEST_F(PeerWindowsTest, APeerThatSendsRecordsAndNeverReadsTheReceiptsIsClosed)
{
    // Every record it sends is confirmed: the receipts pile up unread until the peer is closed,
    // while the records that came before are delivered.
    DeafPeer peer(folder + "/deaf",
                  PeerFrame::WriteRecord(static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(own)), 7, 4,
                                         std::vector<std::uint8_t>{'x'}),
                  true);
    const HWND window = Find("Deaf");
    ASSERT_NE(window, nullptr);
    testing::internal::CaptureStderr();
    MSG message{};
    // The inner loop delivers what has arrived, and the outer one repeats until the peer has been
    // closed.
    while (IsWindow(window))
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
    // Records queued before the closing are still delivered, so the queue is emptied once more
    // after the window is gone.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    const std::string log = testing::internal::GetCapturedStderr();
    // The excerpt keeps the failure message short if the log has grown long.
    EXPECT_EQ(CountLines(log, "connexion fermee"), 1) << log.substr(0, 2000);
    EXPECT_EQ(CountLines(log, "ne lit plus"), 1) << log.substr(0, 2000);
    // Each record adds one receipt to the queue, so the bound cannot be passed before this many
    // records have come in. With a bound of 800 bytes and receipts of 8, more than 100 would have
    // to be delivered.
    EXPECT_GT(g_delivered.size(), PeerWindows::MaxQueued / PeerFrame::WriteReceipt().size());
    for (const Delivered& delivered : g_delivered)
        ASSERT_EQ(delivered.bytes, (std::vector<std::uint8_t>{'x'}));
}
