// The socket stand-in on the loopback address: notices as window messages with their re-enabling
// rules, connect results, the reset and short-send switches, and host lookup.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/net/winsock.h"
#include "platform/testing.h"
#include "platform/window/window.h"

namespace {

// The window message every socket in these tests is told to post its notices as; NoticeProc
// records only this number.
constexpr std::uint32_t kNotice = 0x505;

// One notice as recorded: the socket taken from wParam, with the event and error split out of
// lParam by SelectEvent and SelectError.
struct SeenNotice {
  pf::Socket socket;
  std::int32_t event;
  std::int32_t error;
};
// Filled by NoticeProc while messages are dispatched; WaitFor erases the notice it matches, Count
// only reads. SetUp clears it so that no notice from one test is seen by the next.
std::vector<SeenNotice> g_notices;

pf::LResult NoticeProc(pf::WindowHandle window, std::uint32_t message, pf::WParam wParam, pf::LParam lParam) {
  if (message == kNotice) {
    g_notices.push_back(SeenNotice{wParam, pf::SelectEvent(lParam), pf::SelectError(lParam)});
    return 0;
  }
  return pf::DefWindowProc(window, message, wParam, lParam);
}

// The port goes into network order. Port 0 leaves the choice to bind, which Listen relies on to
// get an ephemeral port.
pf::SocketAddress Loopback(int port) {
  pf::SocketAddress address{};
  address.family = pf::kAddressFamilyInet;
  address.port = pf::HostToNetwork16(static_cast<std::uint16_t>(port));
  const std::uint8_t bytes[4] = {127, 0, 0, 1};
  std::memcpy(address.address, bytes, 4);
  return address;
}

class Sockets : public ::testing::Test {
 protected:
  void SetUp() override {
    g_notices.clear();
    // The class name must match the one given to CreateWindowEx below and to UnregisterClass in
    // TearDown.
    pf::WindowClass windowClass{0, NoticeProc, nullptr, 0, 0, 0, nullptr, "net-test"};
    ASSERT_NE(pf::RegisterClass(&windowClass), 0);
    window_ = pf::CreateWindowEx(0, "net-test", "net", pf::WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    pf::WsaData data{};
    ASSERT_EQ(pf::WSAStartup(0x0101, &data), 0);
  }
  void TearDown() override {
    // Only sockets still in opened_ are closed here; a test that closes a socket itself erases it
    // from opened_ so that it is not closed twice. The count check then proves nothing stayed
    // open.
    for (pf::Socket s : opened_) pf::CloseSocket(s);
    EXPECT_EQ(pf::testing::OpenSocketCount(), 0);
    pf::WSACleanup();
    pf::testing::ClearFaults();
    // A limit of 0 lets every byte through, as the {0, 9} case in the pair-send test shows.
    pf::testing::LimitSendSize(0);
    pf::testing::ResetNextConnectionAfter(-1);
    pf::DestroyWindow(window_);
    pf::UnregisterClass("net-test", nullptr);
  }

  // EXPECT rather than ASSERT, since an ASSERT cannot return from a function that returns a value;
  // the socket is recorded even when invalid.
  pf::Socket Open() {
    pf::Socket s = pf::CreateSocket(pf::kAddressFamilyInet, pf::kSocketStream, pf::kProtocolTcp);
    EXPECT_NE(s, pf::kInvalidSocket);
    opened_.push_back(s);
    return s;
  }
  // A listening socket on an ephemeral loopback port with accept notices.
  pf::Socket Listen(int* port) {
    pf::Socket s = Open();
    pf::SocketAddress any = Loopback(0);
    EXPECT_EQ(pf::SocketBind(s, &any, sizeof any), 0);
    EXPECT_EQ(pf::SocketListen(s, 16), 0);
    // Accept notices are selected before any connect is made, so no accept can come unnoticed.
    EXPECT_EQ(pf::WSAAsyncSelect(s, window_, kNotice, pf::FD_ACCEPT), 0);
    pf::SocketAddress bound{};
    int length = sizeof bound;
    // The bound name is read back because the port was chosen at bind time.
    EXPECT_EQ(pf::GetSocketName(s, &bound, &length), 0);
    *port = pf::NetworkToHost16(bound.port);
    return s;
  }
  pf::Socket Connect(int port) {
    pf::Socket s = Open();
    // Notices are selected before connecting so the FD_CONNECT is not missed. The connect of a
    // selected socket cannot finish at once: it fails with WSAEWOULDBLOCK and its outcome arrives
    // later as an FD_CONNECT notice.
    EXPECT_EQ(pf::WSAAsyncSelect(s, window_, kNotice, pf::FD_READ | pf::FD_WRITE | pf::FD_CONNECT | pf::FD_CLOSE), 0);
    pf::SocketAddress target = Loopback(port);
    EXPECT_EQ(pf::SocketConnect(s, &target, sizeof target), pf::kSocketError);
    EXPECT_EQ(pf::WSAGetLastError(), pf::WSAEWOULDBLOCK);
    return s;
  }
  // Dispatches messages until a notice of `event` for `socket` has come (bounded in passes and time).
  bool WaitFor(pf::Socket socket, std::int32_t event, std::int32_t* error = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Bounded both by pass count and by a ten-second deadline, whichever runs out first.
    for (int pass = 0; pass < 1000000 && std::chrono::steady_clock::now() < deadline; ++pass) {
      // Notices already recorded are checked before pumping, so one that arrived during an earlier
      // dispatch is found at once. Only the first match is erased: each notice satisfies one wait,
      // and a duplicate stays for a later one.
      for (std::size_t i = 0; i < g_notices.size(); ++i) {
        if (g_notices[i].socket != socket || g_notices[i].event != event) continue;
        if (error != nullptr) *error = g_notices[i].error;
        g_notices.erase(g_notices.begin() + static_cast<long>(i));
        return true;
      }
      pf::Message message{};
      while (pf::PeekMessage(&message, window_, 0, 0, pf::PM_REMOVE)) pf::DispatchMessage(&message);
    }
    // Nothing matched in time; callers turn this into a failed ASSERT or EXPECT.
    return false;
  }
  // Pumps the queue once and counts without removing anything; the tests use a count of 0 to show
  // that a notice was not sent again.
  int Count(pf::Socket socket, std::int32_t event) {
    pf::Message message{};
    while (pf::PeekMessage(&message, window_, 0, 0, pf::PM_REMOVE)) pf::DispatchMessage(&message);
    int n = 0;
    for (const SeenNotice& seen : g_notices) n += seen.socket == socket && seen.event == event ? 1 : 0;
    return n;
  }
  // A connected pair: the connecting socket and the accepted one.
  void Pair(pf::Socket* client, pf::Socket* server) {
    int port = 0;
    pf::Socket listener = Listen(&port);
    *client = Connect(port);
    std::int32_t error = -1;
    // The connect must succeed with error 0 before the listener's accept notice is awaited.
    ASSERT_TRUE(WaitFor(*client, pf::FD_CONNECT, &error));
    ASSERT_EQ(error, 0);
    ASSERT_TRUE(WaitFor(listener, pf::FD_ACCEPT));
    *server = pf::SocketAccept(listener, nullptr, nullptr);
    ASSERT_NE(*server, pf::kInvalidSocket);
    // After this, opened_ holds the listener, the client and the server, in that order.
    opened_.push_back(*server);
    // The accepted socket gets its own selection; it is never connecting, so FD_CONNECT is left
    // out.
    ASSERT_EQ(pf::WSAAsyncSelect(*server, window_, kNotice, pf::FD_READ | pf::FD_WRITE | pf::FD_CLOSE), 0);
  }

  pf::WindowHandle window_ = nullptr;
  std::vector<pf::Socket> opened_;
};

TEST_F(Sockets, StartupOffersVersionOneOneOnly) {
  pf::WsaData data{};
  // A request below the offered version is refused.
  EXPECT_EQ(pf::WSAStartup(0x0001, &data), pf::WSAVERNOTSUPPORTED);
  EXPECT_EQ(pf::WSAStartup(0x0202, &data), 0);
  // A higher request is answered with the offered version.
  EXPECT_EQ(data.version, 0x0101);
  // Balances only the extra startup above; the one from SetUp is ended in TearDown.
  EXPECT_EQ(pf::WSACleanup(), 0);
  // The switch makes just the next WSAStartup call fail.
  pf::testing::FailNextCalls("WSAStartup", 1);
  EXPECT_EQ(pf::WSAStartup(0x0101, &data), pf::WSASYSNOTREADY);
}

TEST_F(Sockets, ConnectEndsWithConnectThenWriteAndAcceptIsNoticed) {
  pf::Socket client = 0, server = 0;
  Pair(&client, &server);
  EXPECT_TRUE(WaitFor(client, pf::FD_WRITE));
  EXPECT_TRUE(WaitFor(server, pf::FD_WRITE));
  EXPECT_NE(client, server);
}

TEST_F(Sockets, ReadIsNoticedOnceUntilReceiveReenablesIt) {
  pf::Socket client = 0, server = 0;
  Pair(&client, &server);
  ASSERT_EQ(pf::SocketSend(client, "abcdef", 6), 6);
  ASSERT_TRUE(WaitFor(server, pf::FD_READ));
  // The first FD_READ is not repeated while the data is still unread.
  EXPECT_EQ(Count(server, pf::FD_READ), 0);   // not again while nobody received
  char buffer[8];
  ASSERT_EQ(pf::SocketRecv(server, buffer, 2, pf::kMessagePeek), 2);
  EXPECT_TRUE(WaitFor(server, pf::FD_READ));  // a peek re-enables it too, and data still waits
  ASSERT_EQ(pf::SocketRecv(server, buffer, 8, 0), 6);
  EXPECT_EQ(std::string(buffer, 6), "abcdef");
  EXPECT_EQ(Count(server, pf::FD_READ), 0);
  // Once everything has been read, a receive would block rather than return 0.
  EXPECT_EQ(pf::SocketRecv(server, buffer, 8, 0), pf::kSocketError);
  EXPECT_EQ(pf::WSAGetLastError(), pf::WSAEWOULDBLOCK);
}

TEST_F(Sockets, CloseIsNoticedOnceAfterTheLastByteWasRead) {
  pf::Socket client = 0, server = 0;
  Pair(&client, &server);
  ASSERT_EQ(pf::SocketSend(client, "xy", 2), 2);
  ASSERT_EQ(pf::CloseSocket(client), 0);
  // Index 1 is the client, by the order Pair records sockets.
  opened_.erase(opened_.begin() + 1);
  ASSERT_TRUE(WaitFor(server, pf::FD_READ));
  EXPECT_EQ(Count(server, pf::FD_CLOSE), 0);   // data first
  char buffer[4];
  EXPECT_EQ(pf::SocketRecv(server, buffer, 4, 0), 2);
  std::int32_t error = -1;
  ASSERT_TRUE(WaitFor(server, pf::FD_CLOSE, &error));
  EXPECT_EQ(error, 0);
  // A receive of 0 after the close notice marks the end of the stream.
  EXPECT_EQ(pf::SocketRecv(server, buffer, 4, 0), 0);
  EXPECT_EQ(Count(server, pf::FD_CLOSE), 0);
}

TEST_F(Sockets, RefusedConnectsComeWithTheirError) {
  int port = 0;
  pf::Socket listener = Listen(&port);
  pf::CloseSocket(listener);   // nobody listens on the port any more
  // The listener was the first socket opened.
  opened_.erase(opened_.begin());
  pf::Socket s = Connect(port);
  std::int32_t error = 0;
  ASSERT_TRUE(WaitFor(s, pf::FD_CONNECT, &error));
  EXPECT_EQ(error, pf::WSAECONNREFUSED);

  // The switch refuses a connect that would have worked.
  Listen(&port);
  pf::testing::FailNextCalls("connect", 1);
  pf::Socket refused = Connect(port);
  ASSERT_TRUE(WaitFor(refused, pf::FD_CONNECT, &error));
  EXPECT_EQ(error, pf::WSAECONNREFUSED);
  // A socket whose connect was refused never becomes connected.
  EXPECT_EQ(pf::SocketSend(refused, "x", 1), pf::kSocketError);
  EXPECT_EQ(pf::WSAGetLastError(), pf::WSAENOTCONN);
}

TEST_F(Sockets, ResetSwitchResetsBothEndsAfterItsBytes) {
  // Set before Pair, so it applies to the pair's connection.
  pf::testing::ResetNextConnectionAfter(4);
  pf::Socket client = 0, server = 0;
  Pair(&client, &server);   // the connecting socket is the first to be connected
  // Only the four bytes before the reset are taken out of the ten.
  EXPECT_EQ(pf::SocketSend(client, "0123456789", 10), 4);
  EXPECT_EQ(pf::SocketSend(client, "x", 1), pf::kSocketError);
  EXPECT_EQ(pf::WSAGetLastError(), pf::WSAECONNRESET);
  std::int32_t error = 0;
  ASSERT_TRUE(WaitFor(client, pf::FD_CLOSE, &error));
  EXPECT_EQ(error, pf::WSAECONNRESET);
  // The peer reads what arrived before the reset, then learns of it.
  char buffer[16];
  ASSERT_TRUE(WaitFor(server, pf::FD_READ));
  int got = pf::SocketRecv(server, buffer, sizeof buffer, 0);
  // The peer may receive the four bytes or learn of the reset first; either is accepted.
  EXPECT_TRUE(got == 4 || (got == pf::kSocketError && pf::WSAGetLastError() == pf::WSAECONNRESET));
  ASSERT_TRUE(WaitFor(server, pf::FD_CLOSE, &error));
  EXPECT_EQ(error, pf::WSAECONNRESET);
  EXPECT_EQ(pf::SocketRecv(server, buffer, sizeof buffer, 0), pf::kSocketError);
  EXPECT_EQ(pf::WSAGetLastError(), pf::WSAECONNRESET);
}

// The congestion control a descriptor sends with.
std::string CongestionControl(int fd) {
  char name[32] = {};
  // One byte less than the buffer, so the name stays NUL-terminated even if the whole length is
  // filled.
  socklen_t length = sizeof name - 1;
  // An empty name on failure can never equal "reno", so the check below fails.
  if (getsockopt(fd, IPPROTO_TCP, TCP_CONGESTION, name, &length) != 0) return "";
  return name;
}

TEST_F(Sockets, LoopbackConnectionsSendWithoutPacing) {
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  // A throwaway socket tests whether reno may be set at all; where it may not, the test is skipped
  // rather than failed.
  const bool renoAllowed = setsockopt(probe, IPPROTO_TCP, TCP_CONGESTION, "reno", 4) == 0;
  ::close(probe);
  if (!renoAllowed) GTEST_SKIP() << "the system refuses reno";
  pf::Socket client = 0, server = 0;
  Pair(&client, &server);
  // SocketDescriptor gives the system descriptor behind the socket.
  EXPECT_EQ(CongestionControl(pf::testing::SocketDescriptor(client)), "reno");
  EXPECT_EQ(CongestionControl(pf::testing::SocketDescriptor(server)), "reno");
}

TEST_F(Sockets, ShortSendsTakeAtMostTheLimitAndAskForTheNextWrite) {
  pf::Socket client = 0, server = 0;
  Pair(&client, &server);
  ASSERT_TRUE(WaitFor(client, pf::FD_WRITE));
  // The limit is set only after the first write notice has been consumed, so the notice awaited
  // below must be a new one.
  pf::testing::LimitSendSize(3);
  EXPECT_EQ(pf::SocketSend(client, "abcdefgh", 8), 3);
  // A short send must ask for another write notice.
  EXPECT_TRUE(WaitFor(client, pf::FD_WRITE));
}

TEST_F(Sockets, PairSendsPutTheFirstPieceBeforeTheSecondAndKeepTheLimit) {
  pf::Socket client = 0, server = 0;
  Pair(&client, &server);
  ASSERT_TRUE(WaitFor(client, pf::FD_WRITE));
  // Cut inside the first piece, at its end, inside the second, and not at all.
  const struct {
    int limit, sent;
  } cases[] = {{3, 3}, {4, 4}, {6, 6}, {0, 9}};
  std::string expected;
  for (const auto& c : cases) {
    pf::testing::LimitSendSize(c.limit);
    EXPECT_EQ(pf::SocketSendPair(client, "abcd", 4, "efghi", 5), c.sent) << c.limit;
    // Every call sends from the start of both pieces, so each case adds a prefix of the joined
    // pieces.
    expected += std::string("abcdefghi").substr(0, static_cast<std::size_t>(c.sent));
  }
  pf::testing::LimitSendSize(0);
  EXPECT_EQ(pf::SocketSendPair(client, "", 0, "xy", 2), 2);
  // A null first piece with a non-zero length fails with WSAEFAULT and adds nothing to what the
  // server must get.
  EXPECT_EQ(pf::SocketSendPair(client, nullptr, 1, "xy", 2), pf::kSocketError);
  EXPECT_EQ(pf::WSAGetLastError(), pf::WSAEFAULT);
  expected += "xy";
  std::string got;
  char buffer[64];
  // The bytes may come in several reads; a failed wait or a read of 0 or less stops the loop.
  while (got.size() < expected.size() && WaitFor(server, pf::FD_READ)) {
    const int n = pf::SocketRecv(server, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(got, expected);
}

TEST_F(Sockets, PeekWithTheWaitingCountLeavesTheBytesAndCountsThemAll) {
  pf::Socket client = 0, server = 0;
  Pair(&client, &server);
  ASSERT_EQ(pf::SocketSend(client, "abcdefgh", 8), 8);
  ASSERT_TRUE(WaitFor(server, pf::FD_READ));
  std::uint32_t waiting = 0;
  // Every byte is counted once it has all arrived, the peeked ones among them, and stays to be read.
  char buffer[16] = {};
  // Bytes can arrive in parts, so the peek is repeated until the waiting count reaches all 8; each
  // peek still returns 4 and takes none of them.
  for (int pass = 0; pass < 100000 && waiting < 8; ++pass) {
    ASSERT_EQ(pf::SocketPeekWaiting(server, buffer, 4, &waiting), 4);
  }
  EXPECT_EQ(std::string(buffer, 4), "abcd");
  EXPECT_EQ(waiting, 8u);
  EXPECT_EQ(pf::SocketRecv(server, buffer, sizeof buffer, 0), 8);
  EXPECT_EQ(std::string(buffer, 8), "abcdefgh");
  // The waiting count is required; a null pointer for it fails with WSAEFAULT.
  EXPECT_EQ(pf::SocketPeekWaiting(server, buffer, 4, nullptr), pf::kSocketError);
  EXPECT_EQ(pf::WSAGetLastError(), pf::WSAEFAULT);
  // With nothing left, the peek would block.
  EXPECT_EQ(pf::SocketPeekWaiting(server, buffer, 4, &waiting), pf::kSocketError);
  EXPECT_EQ(pf::WSAGetLastError(), pf::WSAEWOULDBLOCK);
}

TEST_F(Sockets, HostLookupAnswersLoopbackNamesAndFailsWhenToldTo) {
  const pf::HostEntry* entry = pf::GetHostByName("localhost");
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(entry->addresses[0], nullptr);
  EXPECT_EQ(static_cast<unsigned char>(entry->addresses[0][0]), 127);
  entry = pf::GetHostByName("127.0.0.1");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(std::memcmp(entry->addresses[0], "\x7f\x00\x00\x01", 4), 0);
  pf::testing::FailNextCalls("gethostbyname", 1);
  EXPECT_EQ(pf::GetHostByName("localhost"), nullptr);
  EXPECT_EQ(pf::WSAGetLastError(), pf::WSAHOST_NOT_FOUND);
  // The address is laid out in network order, its bytes in the order they are written.
  std::uint32_t value = pf::InetAddr("10.1.2.3");
  EXPECT_EQ(std::memcmp(&value, "\x0a\x01\x02\x03", 4), 0);
  // An address with only three parts is rejected.
  EXPECT_EQ(pf::InetAddr("10.1.2"), pf::kInvalidAddress);
  char name[256];
  EXPECT_EQ(pf::GetHostName(name, sizeof name), 0);
}

}  // namespace
