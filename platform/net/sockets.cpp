// Stream sockets over POSIX TCP: start-up, the last error, creation, connect, bind, listen,
// accept, send, receive and close.
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include "platform/kernel/kernel_testing.h"
#include "platform/net/net_internal.h"
#include "platform/net/net_testing.h"

namespace pf {
namespace net {

namespace {
// Each thread keeps its own last error, so one thread's failure never changes the code another
// thread reads. The calls here never clear it on success, so it keeps the code of the thread's
// latest failure.
thread_local int t_lastError = 0;
}  // namespace

SocketTable& Sockets() {
  // The table is created on first use and never deleted. Initialising a function-local static is
  // thread-safe, so racing first calls still share one table.
  static SocketTable* table = new SocketTable;
  return *table;
}

// The returned pointer stays valid until that entry is erased, because std::map never moves its
// nodes. The caller must keep holding the mutex while using it.
SocketRecord* Find(Socket socket) {
  auto& sockets = Sockets().sockets;
  auto it = sockets.find(socket);
  return it == sockets.end() ? nullptr : &it->second;
}

void SetLastError(int error) { t_lastError = error; }

// Several errno values fold into one code: EAGAIN and EINPROGRESS both mean would-block, and EPIPE
// and ECONNRESET both become WSAECONNRESET. Any errno not listed becomes WSAEINVAL.
int ErrorFromErrno(int error) {
  switch (error) {
    case EINTR: return WSAEINTR;
    case EFAULT: return WSAEFAULT;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EAGAIN:
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case EBADF:
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETUNREACH: return WSAENETUNREACH;
    case ECONNABORTED: return WSAECONNABORTED;
    case EPIPE:
    case ECONNRESET: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
  }
}

}  // namespace net

using net::Find;
using net::SetLastError;
using net::SocketRecord;
using net::SocketState;

namespace {

// The table's mutex and the record of a usable socket, or the error set and nullptr.
struct Locked {
  // The lock is taken in the member initialiser, before the constructor body runs. So the startups
  // check and the lookup happen under the mutex, and the whole calling function keeps it until
  // Locked goes out of scope.
  std::unique_lock<std::mutex> lock{net::Sockets().mutex};
  SocketRecord* record = nullptr;
  explicit Locked(Socket socket) {
    // Once every WSAStartup has been matched by a WSACleanup, calls on existing sockets fail with
    // WSANOTINITIALISED, even though their records are still in the table.
    if (net::Sockets().startups == 0) {
      SetLastError(WSANOTINITIALISED);
      return;
    }
    record = Find(socket);
    if (record == nullptr) SetLastError(WSAENOTSOCK);
  }
};

// It reads errno, so it must run right after the failing system call. It always returns
// kSocketError, so callers can return its result directly.
int FailWithErrno() {
  SetLastError(net::ErrorFromErrno(errno));
  return kSocketError;
}

// The length must cover the whole 16-byte SocketAddress (2 + 2 + 4 + 8). A null address and a
// short length both give WSAEFAULT.
bool ValidAddress(const SocketAddress* address, int length) {
  if (address == nullptr || length < static_cast<int>(sizeof(SocketAddress))) {
    SetLastError(WSAEFAULT);
    return false;
  }
  if (address->family != kAddressFamilyInet) {
    SetLastError(WSAEAFNOSUPPORT);
    return false;
  }
  return true;
}

// Port and address are copied without swapping because both sides hold them in network byte order.
// Value-initialising `out` zeroes its padding.
sockaddr_in ToPosix(const SocketAddress& address) {
  sockaddr_in out{};
  out.sin_family = AF_INET;
  out.sin_port = address.port;
  std::memcpy(&out.sin_addr, address.address, 4);
  return out;
}

// A connection within the machine is sent without pacing. The system's congestion control may pace
// a connection's sending to the rate it has measured (BBR does): on the loopback interface that only
// holds back bytes already queued, which a program that polls without blocking then spins waiting
// for, and a peer that reads late is measured slow, so the pacing slows further. Reno, which every
// system allows, sends as the windows permit; where it is refused the system's choice stays.
void SendLoopbackUnpaced(int fd, const sockaddr_in& peer) {
  if ((ntohl(peer.sin_addr.s_addr) >> 24) != 127) return;
  static const char kUnpaced[] = "reno";
  setsockopt(fd, IPPROTO_TCP, TCP_CONGESTION, kUnpaced, sizeof kUnpaced - 1);
}

// The memset clears the eight zero bytes, which are never copied from the POSIX address.
void FromPosix(const sockaddr_in& in, SocketAddress* out) {
  std::memset(out, 0, sizeof *out);
  out->family = kAddressFamilyInet;
  out->port = in.sin_port;
  std::memcpy(out->address, &in.sin_addr, 4);
}

// Callers hold the mutex. Values start at 0x100 and step by 4 (0x100, 0x104, 0x108…). nextSocket
// only grows, so a closed socket's value is not handed out again.
Socket AddRecord(const SocketRecord& record) {
  net::SocketTable& table = net::Sockets();
  Socket socket = table.nextSocket;
  table.nextSocket += 4;
  table.sockets.emplace(socket, record);
  return socket;
}

}  // namespace

// Unlike the other calls, the error comes back as the return value, and the last error is left
// alone. The fault switch is checked before the version.
int WSAStartup(std::uint16_t requestedVersion, WsaData* out) {
  if (out == nullptr) return WSAEFAULT;
  if (testing::ShouldFail("WSAStartup")) return WSASYSNOTREADY;
  const int major = requestedVersion & 0xFF, minor = requestedVersion >> 8;
  // The low byte is the major version. 0x0001 (1.0) is refused, 0x0101 passes, and 0x0202 is
  // granted 1.1.
  if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
  std::memset(out, 0, sizeof *out);
  out->version = 0x0101;
  out->highVersion = 0x0101;
  std::strcpy(out->description, "WinSock 1.1 over POSIX sockets");
  std::strcpy(out->systemStatus, "Running");
  // Each successful start-up adds one to the count under the mutex, and WSACleanup takes one off.
  // Sockets work only while the count is above zero.
  std::lock_guard<std::mutex> lock(net::Sockets().mutex);
  ++net::Sockets().startups;
  return 0;
}

// Cleaning up leaves every socket record and descriptor in the table. Only the count drops.
int WSACleanup() {
  std::lock_guard<std::mutex> lock(net::Sockets().mutex);
  if (net::Sockets().startups == 0) {
    SetLastError(WSANOTINITIALISED);
    return kSocketError;
  }
  --net::Sockets().startups;
  return 0;
}

int WSAGetLastError() { return net::t_lastError; }

Socket CreateSocket(int family, int type, int protocol) {
  std::lock_guard<std::mutex> lock(net::Sockets().mutex);
  if (net::Sockets().startups == 0) {
    SetLastError(WSANOTINITIALISED);
    return kInvalidSocket;
  }
  // Protocol 0 or TCP is accepted. A wrong family is reported as WSAEAFNOSUPPORT ahead of any type
  // or protocol error, and those give WSAEINVAL.
  if (family != kAddressFamilyInet || type != kSocketStream || (protocol != 0 && protocol != kProtocolTcp)) {
    SetLastError(family != kAddressFamilyInet ? WSAEAFNOSUPPORT : WSAEINVAL);
    return kInvalidSocket;
  }
  if (testing::ShouldFail("socket")) {
    SetLastError(WSAENOBUFS);
    return kInvalidSocket;
  }
  // A new record starts kFresh, blocking and without notices.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) {
    FailWithErrno();
    return kInvalidSocket;
  }
  SocketRecord record;
  record.descriptor = fd;
  return AddRecord(record);
}

int SocketConnect(Socket socket, const SocketAddress* address, int length) {
  Locked locked(socket);
  SocketRecord* record = locked.record;
  if (record == nullptr || !ValidAddress(address, length)) return kSocketError;
  // Only a fresh socket may connect. A connecting one gets WSAEALREADY, and a connected,
  // listening, failed or reset one gets WSAEISCONN.
  if (record->state != SocketState::kFresh) {
    SetLastError(record->state == SocketState::kConnecting ? WSAEALREADY : WSAEISCONN);
    return kSocketError;
  }
  int error = 0;
  // The fault switch makes the connect fail as refused without touching the system socket.
  if (testing::ShouldFail("connect")) {
    error = WSAECONNREFUSED;
  } else {
    const sockaddr_in target = ToPosix(*address);
    // The congestion choice is made before connecting so it holds from the first byte.
    SendLoopbackUnpaced(record->descriptor, target);
    if (::connect(record->descriptor, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
      error = net::ErrorFromErrno(errno);
    }
  }
  if (!record->nonBlocking) {
    if (error != 0) {
      // A failed blocking connect leaves the socket kFailed, so a second connect on it gets
      // WSAEISCONN.
      record->state = SocketState::kFailed;
      SetLastError(error);
      return kSocketError;
    }
    record->state = SocketState::kConnected;
    net::ArmResetSwitch(record);
    return 0;
  }
  // Without blocking the connect always goes on in the background; how it ended comes with the
  // FD_CONNECT notice, even when the answer was known at once.
  record->state = SocketState::kConnecting;
  // A pending connect reports EINPROGRESS, which maps to WSAEWOULDBLOCK and is stored as 0,
  // meaning no error yet. Any other code, such as WSAECONNREFUSED, is kept to be reported with
  // FD_CONNECT.
  record->connectError = error == WSAEWOULDBLOCK ? 0 : error;
  SetLastError(WSAEWOULDBLOCK);
  return kSocketError;
}

int SocketBind(Socket socket, const SocketAddress* address, int length) {
  Locked locked(socket);
  if (locked.record == nullptr || !ValidAddress(address, length)) return kSocketError;
  const int on = 1;
  // SO_REUSEADDR is set before bind, and its result is ignored. It lets a port still held by a
  // recently closed connection be bound again.
  setsockopt(locked.record->descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in target = ToPosix(*address);
  if (::bind(locked.record->descriptor, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
    return FailWithErrno();
  }
  return 0;
}

int SocketListen(Socket socket, int backlog) {
  Locked locked(socket);
  if (locked.record == nullptr) return kSocketError;
  // A backlog of zero or less becomes 1. The state turns kListening only after listen succeeds.
  if (::listen(locked.record->descriptor, backlog > 0 ? backlog : 1) != 0) return FailWithErrno();
  locked.record->state = SocketState::kListening;
  return 0;
}

Socket SocketAccept(Socket socket, SocketAddress* peer, int* length) {
  Locked locked(socket);
  SocketRecord* record = locked.record;
  if (record == nullptr) return kInvalidSocket;
  if (record->state != SocketState::kListening) {
    SetLastError(WSAEINVAL);
    return kInvalidSocket;
  }
  // FD_ACCEPT is re-enabled before the attempt, so even an accept that fails or would block allows
  // the next notice.
  record->armed |= record->events & FD_ACCEPT;
  if (testing::ShouldFail("accept")) {
    SetLastError(WSAENOBUFS);
    return kInvalidSocket;
  }
  sockaddr_in from{};
  socklen_t fromLength = sizeof from;
  // The accepted descriptor blocks or not as the listening socket does, and it is closed across
  // exec like every socket here.
  const int flags = SOCK_CLOEXEC | (record->nonBlocking ? SOCK_NONBLOCK : 0);
  const int fd = ::accept4(record->descriptor, reinterpret_cast<sockaddr*>(&from), &fromLength, flags);
  if (fd < 0) {
    FailWithErrno();
    return kInvalidSocket;
  }
  // The peer's address from accept decides whether the new connection is loopback.
  SendLoopbackUnpaced(fd, from);
  // The peer is written only when both pointers are given and the length holds at least 16 bytes.
  // Otherwise it is skipped without an error.
  if (peer != nullptr && length != nullptr && *length >= static_cast<int>(sizeof(SocketAddress))) {
    FromPosix(from, peer);
    *length = sizeof(SocketAddress);
  }
  // The new socket takes the listening socket's notices, as the platform's accept does.
  SocketRecord accepted;
  accepted.descriptor = fd;
  accepted.state = SocketState::kConnected;
  accepted.nonBlocking = record->nonBlocking;
  accepted.window = record->window;
  accepted.threadId = record->threadId;
  accepted.message = record->message;
  accepted.events = record->events;
  // Armed is set to every chosen event, so the new socket may post each of them once.
  accepted.armed = record->events;
  net::ArmResetSwitch(&accepted);
  // Counting here matches the decrement CloseSocket makes for a socket that has events.
  if (accepted.events != 0) net::Sockets().selectedCount.fetch_add(1, std::memory_order_release);
  return AddRecord(accepted);
}

namespace {

// Send and receive need a buffer and a connection that is up; false sets the error to say which.
bool ReadyToTransfer(const SocketRecord* record, const char* bytes, int length) {
  // A zero length passes. The reset check comes before the connected check, so a reset socket
  // reports WSAECONNRESET rather than WSAENOTCONN.
  if (bytes == nullptr || length < 0) {
    SetLastError(WSAEFAULT);
    return false;
  }
  if (record->state == SocketState::kReset) {
    SetLastError(WSAECONNRESET);
    return false;
  }
  if (record->state != SocketState::kConnected) {
    SetLastError(WSAENOTCONN);
    return false;
  }
  return true;
}

}  // namespace

int SocketSend(Socket socket, const char* data, int length) {
  Locked locked(socket);
  SocketRecord* record = locked.record;
  if (record == nullptr || !ReadyToTransfer(record, data, length)) return kSocketError;
  int asked = length;
  // Example: a length of 1000 with SendLimit 256 and resetAfter 100 asks for 256 and then 100
  // bytes.
  if (net::SendLimit() > 0 && asked > net::SendLimit()) asked = net::SendLimit();
  if (record->resetAfter >= 0 && asked > record->resetAfter) asked = static_cast<int>(record->resetAfter);
  // MSG_NOSIGNAL turns a closed peer into an EPIPE error, reported as WSAECONNRESET, instead of a
  // signal.
  const ssize_t sent = ::send(record->descriptor, data, static_cast<std::size_t>(asked), MSG_NOSIGNAL);
  if (sent < 0) {
    // A failed send, including one that would block, re-enables FD_WRITE.
    record->armed |= record->events & FD_WRITE;
    return FailWithErrno();
  }
  // A send that could not take everything asks for the next FD_WRITE.
  if (sent < length) record->armed |= record->events & FD_WRITE;
  // The re-arm above compares with the caller's length, not `asked`, so a send cut short by either
  // cap also allows the next FD_WRITE.
  net::CountMovedBytes(record, static_cast<int>(sent));
  return static_cast<int>(sent);
}

int SocketRecv(Socket socket, char* buffer, int length, int flags) {
  Locked locked(socket);
  SocketRecord* record = locked.record;
  if (record == nullptr || !ReadyToTransfer(record, buffer, length)) return kSocketError;
  // FD_READ is re-enabled before the receive, so it happens even when the receive then fails.
  record->armed |= record->events & FD_READ;
  const bool peek = (flags & kMessagePeek) != 0;
  int asked = length;
  // A peek is not cut at the switch and is not counted below, because peeked bytes stay in the
  // socket.
  if (!peek && record->resetAfter >= 0 && asked > record->resetAfter) asked = static_cast<int>(record->resetAfter);
  const ssize_t got = ::recv(record->descriptor, buffer, static_cast<std::size_t>(asked), peek ? MSG_PEEK : 0);
  // A result of 0 means the peer has closed.
  if (got < 0) return FailWithErrno();
  if (!peek) net::CountMovedBytes(record, static_cast<int>(got));
  return static_cast<int>(got);
}

namespace {

// Two pieces cut to `total` bytes (at most both lengths), the first piece first.
int PairVector(iovec* pieces, const char* first, int firstLength, const char* second, int total) {
  // With first 4 bytes long, a total of 10 gives pieces of 4 and 6 and returns 2. A total of 3
  // gives 3 and 0 and returns 1, so the second buffer is left out.
  const int firstTaken = firstLength < total ? firstLength : total;
  pieces[0] = iovec{const_cast<char*>(first), static_cast<std::size_t>(firstTaken)};
  pieces[1] = iovec{const_cast<char*>(second), static_cast<std::size_t>(total - firstTaken)};
  return total - firstTaken > 0 ? 2 : 1;
}

}  // namespace

int SocketRecvPair(Socket socket, char* first, int firstLength, char* second, int secondLength) {
  Locked locked(socket);
  SocketRecord* record = locked.record;
  // The second piece is checked only when its length is above zero, so a null second buffer with
  // length 0 passes. A negative second length counts as no second piece.
  if (record == nullptr || !ReadyToTransfer(record, first, firstLength) ||
      (secondLength > 0 && !ReadyToTransfer(record, second, secondLength))) {
    return kSocketError;
  }
  record->armed |= record->events & FD_READ;
  // The sum is taken in long long so two large lengths cannot overflow int. INT_MAX + 10 is capped
  // to INT_MAX.
  const long long both = static_cast<long long>(firstLength) + (secondLength > 0 ? secondLength : 0);
  int asked = both > INT_MAX ? INT_MAX : static_cast<int>(both);
  // Receives have no SendLimit cap, only the reset switch's.
  if (record->resetAfter >= 0 && asked > record->resetAfter) asked = static_cast<int>(record->resetAfter);
  iovec pieces[2];
  msghdr message{};
  message.msg_iov = pieces;
  message.msg_iovlen = static_cast<std::size_t>(PairVector(pieces, first, firstLength, second, asked));
  const ssize_t got = ::recvmsg(record->descriptor, &message, 0);
  if (got < 0) return FailWithErrno();
  net::CountMovedBytes(record, static_cast<int>(got));
  return static_cast<int>(got);
}

int SocketSendPair(Socket socket, const char* first, int firstLength, const char* second, int secondLength) {
  Locked locked(socket);
  SocketRecord* record = locked.record;
  // Unlike the receive pair, both pieces must pass here, so the second needs a non-null buffer
  // even when its length is 0.
  if (record == nullptr || !ReadyToTransfer(record, first, firstLength) ||
      !ReadyToTransfer(record, second, secondLength)) {
    return kSocketError;
  }
  const long long both = static_cast<long long>(firstLength) + secondLength;
  int length = both > INT_MAX ? INT_MAX : static_cast<int>(both);
  int asked = length;
  if (net::SendLimit() > 0 && asked > net::SendLimit()) asked = net::SendLimit();
  if (record->resetAfter >= 0 && asked > record->resetAfter) asked = static_cast<int>(record->resetAfter);
  iovec pieces[2];
  msghdr message{};
  message.msg_iov = pieces;
  message.msg_iovlen = static_cast<std::size_t>(PairVector(pieces, first, firstLength, second, asked));
  const ssize_t sent = ::sendmsg(record->descriptor, &message, MSG_NOSIGNAL);
  if (sent < 0) {
    record->armed |= record->events & FD_WRITE;
    return FailWithErrno();
  }
  // Comparing with the uncapped total re-enables FD_WRITE whenever either cap cut the send.
  if (sent < length) record->armed |= record->events & FD_WRITE;
  net::CountMovedBytes(record, static_cast<int>(sent));
  return static_cast<int>(sent);
}

namespace {

// The bytes a receive would take now, cut at the reset switch's count as receives are.
int CountWaiting(const SocketRecord* record, std::uint32_t* waiting) {
  int bytes = 0;
  // On failure FailWithErrno returns kSocketError, and that value is passed on.
  if (::ioctl(record->descriptor, FIONREAD, &bytes) != 0) return FailWithErrno();
  // The cap keeps the count equal to what a receive would take before the switch resets the
  // socket.
  if (record->resetAfter >= 0 && bytes > record->resetAfter) bytes = static_cast<int>(record->resetAfter);
  *waiting = static_cast<std::uint32_t>(bytes);
  return 0;
}

}  // namespace

int SocketPeekWaiting(Socket socket, char* buffer, int length, std::uint32_t* waiting) {
  Locked locked(socket);
  SocketRecord* record = locked.record;
  if (record == nullptr || !ReadyToTransfer(record, buffer, length)) return kSocketError;
  if (waiting == nullptr) {
    SetLastError(WSAEFAULT);
    return kSocketError;
  }
  record->armed |= record->events & FD_READ;
  // The system can tell what is left with the data, which saves asking for it in a call of its own.
  if (!record->reportsWaiting) {
    const int on = 1;
    record->reportsWaiting = setsockopt(record->descriptor, IPPROTO_TCP, TCP_INQ, &on, sizeof on) == 0;
  }
  iovec piece{buffer, static_cast<std::size_t>(length)};
  // The control buffer holds exactly one int-sized message, aligned for cmsghdr.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
  msghdr message{};
  message.msg_iov = &piece;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  // Peeking leaves the bytes in place, so they are not counted toward the reset switch.
  const ssize_t got = ::recvmsg(record->descriptor, &message, MSG_PEEK);
  if (got < 0) return FailWithErrno();
  const cmsghdr* told = CMSG_FIRSTHDR(&message);
  // Without the TCP_CM_INQ message, the count comes from the FIONREAD ioctl instead. Either way
  // the peeked length is returned.
  if (told == nullptr || told->cmsg_level != IPPROTO_TCP || told->cmsg_type != TCP_CM_INQ) {
    if (CountWaiting(record, waiting) != 0) return kSocketError;
    return static_cast<int>(got);
  }
  int bytes = 0;
  std::memcpy(&bytes, CMSG_DATA(told), sizeof bytes);
  // The same cap as in CountWaiting, so both paths report the same number.
  if (record->resetAfter >= 0 && bytes > record->resetAfter) bytes = static_cast<int>(record->resetAfter);
  *waiting = static_cast<std::uint32_t>(bytes);
  return static_cast<int>(got);
}

int IoctlSocket(Socket socket, long command, std::uint32_t* argument) {
  Locked locked(socket);
  SocketRecord* record = locked.record;
  if (record == nullptr) return kSocketError;
  if (argument == nullptr) {
    SetLastError(WSAEFAULT);
    return kSocketError;
  }
  // The checks run in order: a null argument is WSAEFAULT, another command is WSAEINVAL, and a
  // reset socket is WSAECONNRESET. Unlike receives, FIONREAD does not require a connection.
  if (command != kFionRead) {
    SetLastError(WSAEINVAL);
    return kSocketError;
  }
  if (record->state == SocketState::kReset) {
    SetLastError(WSAECONNRESET);
    return kSocketError;
  }
  return CountWaiting(record, argument);
}

int CloseSocket(Socket socket) {
  Locked locked(socket);
  if (locked.record == nullptr) return kSocketError;
  // Decrementing only for sockets with events matches the increments, keeping selectedCount equal
  // to the open sockets that ask for notices.
  if (locked.record->events != 0) net::Sockets().selectedCount.fetch_sub(1, std::memory_order_release);
  ::close(locked.record->descriptor);
  // The result of close is not checked. The value is gone from the table, so later calls on it get
  // WSAENOTSOCK.
  net::Sockets().sockets.erase(socket);
  return 0;
}

int GetSocketName(Socket socket, SocketAddress* out, int* length) {
  Locked locked(socket);
  if (locked.record == nullptr) return kSocketError;
  // The buffer must hold 16 bytes, and the length is set back to 16 on success.
  if (out == nullptr || length == nullptr || *length < static_cast<int>(sizeof(SocketAddress))) {
    SetLastError(WSAEFAULT);
    return kSocketError;
  }
  sockaddr_in name{};
  socklen_t nameLength = sizeof name;
  if (::getsockname(locked.record->descriptor, reinterpret_cast<sockaddr*>(&name), &nameLength) != 0) {
    return FailWithErrno();
  }
  FromPosix(name, out);
  *length = sizeof(SocketAddress);
  return 0;
}

int SetSocketOption(Socket socket, int level, int name, const void* value, int length) {
  Locked locked(socket);
  if (locked.record == nullptr) return kSocketError;
  // Only the first 4 bytes are read, and any nonzero value turns the option on.
  if (value == nullptr || length < 4) {
    SetLastError(WSAEFAULT);
    return kSocketError;
  }
  // Every other level or option name is refused with WSAEINVAL.
  if (level != kProtocolTcp || name != kTcpNoDelay) {
    SetLastError(WSAEINVAL);
    return kSocketError;
  }
  int on = 0;
  std::memcpy(&on, value, 4);
  on = on != 0 ? 1 : 0;
  if (setsockopt(locked.record->descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) return FailWithErrno();
  return 0;
}

namespace testing {

// It takes the mutex itself and counts every record, with no start-up check.
int OpenSocketCount() {
  std::lock_guard<std::mutex> lock(net::Sockets().mutex);
  return static_cast<int>(net::Sockets().sockets.size());
}

// An unknown socket gives -1.
int SocketDescriptor(Socket socket) {
  std::lock_guard<std::mutex> lock(net::Sockets().mutex);
  SocketRecord* record = Find(socket);
  return record != nullptr ? record->descriptor : -1;
}

}  // namespace testing
}  // namespace pf
