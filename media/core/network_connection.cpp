// Opening, accepting, listening for and closing connections, and their connected state.
#include "media/core/core_state.h"
#include "media/core/log.h"
#include "media/core/network_layer.h"
#include "platform/kernel/kernel.h"

namespace zelvo {
namespace {

// An accepted socket is connected already, so only an outgoing one also asks for the connect
// notice.
constexpr std::int32_t kConnectionEvents = pf::FD_READ | pf::FD_WRITE | pf::FD_CONNECT | pf::FD_CLOSE;
constexpr std::int32_t kAcceptedEvents = pf::FD_READ | pf::FD_WRITE | pf::FD_CLOSE;
constexpr int kListenBacklog = 0x7FFFFFFF;   // as many as the system allows
// Each of the two drain loops in CloseNetWorkSlot is held to this, so a close in packet mode can
// take up to about two seconds.
constexpr std::uint32_t kFinalTransferMs = 1000;

// 0 when the layer is already running; once the run is ending the layer is not started again and
// -1 comes back.
int StartLayerForUse() {
  if (g_network.started != 0) return 0;
  if (g_runState.ending != 0) return -1;
  return StartNetWorkLayer(nullptr);
}

// The port is turned to network order, but the address's four bytes are copied as they lie in
// memory, so the caller's first byte is the first octet, as the log lines print it.
pf::SocketAddress InetSocketAddress(std::uint32_t address, int port) {
  pf::SocketAddress target{};
  target.family = pf::kAddressFamilyInet;
  target.port = pf::HostToNetwork16(static_cast<std::uint16_t>(port));
  CopyBytes(target.address, &address, 4);
  return target;
}

// A packet whose send the socket takes in parts goes out as several segments; without this the last
// one could wait for the acknowledgement of the one before it.
void SendWithoutDelay(const NetWorkRecord* record) {
  const int on = 1;
  if (record->packetMode != 0) pf::SetSocketOption(record->socket, pf::kProtocolTcp, pf::kTcpNoDelay, &on, sizeof on);
}

// Only connected records this side opened are matched. Ports compare in network order, as peerPort
// is stored that way. The result is a slot index, not a handle.
int FindOpenConnectionTo(const unsigned char* address, int port) {
  const std::uint16_t wirePort = pf::HostToNetwork16(static_cast<std::uint16_t>(port));
  for (ListNode* node = g_network.head.next; node != &g_network.tail; node = node->next) {
    const NetWorkRecord* record = g_network.table[node->value];
    if (record->connected != 0 && record->initiatedHere != 0 && record->peerPort == wirePort &&
        BytesDiffer(record->peerAddress, address, 4) == 0) {
      return node->value;
    }
  }
  return -1;
}

// Starts the connect in a new record; 0, or -1 with the record removed.
int StartConnect(int slot, const unsigned char* address, int port) {
  NetWorkRecord* record = g_network.table[slot];
  record->initiatedHere = 1;
  CopyBytes(record->peerAddress, address, 4);
  record->peerPort = pf::HostToNetwork16(static_cast<std::uint16_t>(port));
  record->socket = pf::CreateSocket(pf::kAddressFamilyInet, pf::kSocketStream, pf::kProtocolTcp);
  if (record->socket == pf::kInvalidSocket) {
    WriteNetWorkErrorLog("WINSOCK.DLLが動作していません、ソケットの作成に失敗しました");
    RemoveNetWorkRecord(slot);
    return -1;
  }
  // Asking for notices also makes the socket non-blocking, so the connect below gives
  // WSAEWOULDBLOCK while it is under way, and that is not a failure.
  if (pf::WSAAsyncSelect(record->socket, g_network.hiddenWindow, kSocketNoticeMessage, kConnectionEvents) != 0) {
    WriteNetWorkErrorLog("WSAAsyncSelectでエラーが発生しました");
    RemoveNetWorkRecord(slot);
    return -1;
  }
  SendWithoutDelay(record);
  std::uint32_t value = 0;
  CopyBytes(&value, address, 4);
  const pf::SocketAddress target = InetSocketAddress(value, port);
  // Any other error marks the record, which ends the caller's wait at once; 0 still comes back,
  // and the caller removes the record.
  if (pf::SocketConnect(record->socket, &target, sizeof target) != 0 && pf::WSAGetLastError() != pf::WSAEWOULDBLOCK) {
    record->connectFailed = 1;
  }
  return 0;
}

// A connection that cannot be taken is accepted and closed at once, so its peer is told instead
// of waiting in the backlog for good.
void RefusePendingConnection() {
  // Null address arguments: the peer's address of a refused connection is not wanted.
  pf::Socket refused = pf::SocketAccept(g_network.listenSocket, nullptr, nullptr);
  if (refused != pf::kInvalidSocket) pf::CloseSocket(refused);
}

}  // namespace

int OpenNetWorkConnection(std::uint32_t address, int port) {
  if (StartLayerForUse() != 0) return -1;
  PumpNetWorkWindow(0);
  // -1 picks the default port; anything then outside 0..65535, such as 70000, is logged as a
  // failed connect.
  if (port == -1) port = kDefaultNetWorkPort;
  unsigned char bytes[4];
  CopyBytes(bytes, &address, 4);
  if (port < 0 || port > 0xFFFF) {
    WriteLogFormat("%d.%d.%d.%d への接続に失敗しました。", bytes[0], bytes[1], bytes[2], bytes[3]);
    return -1;
  }
  const int existing = FindOpenConnectionTo(bytes, port);
  // A second open to the same address and port gets the handle of the connection already standing.
  if (existing >= 0) return NetWorkHandleOf(existing);
  const int slot = FindFreeNetWorkSlot();
  if (slot < 0) {
    WriteLogText("ソケットに空きがありません\n");
    return -1;
  }
  NetWorkRecord* record = AddNetWorkRecord(slot);
  if (record == nullptr || StartConnect(slot, bytes, port) != 0) return -1;
  // A setting of 0 means the default timeout.
  const int timeout = g_netWorkSettings.connectTimeoutMs != 0 ? g_netWorkSettings.connectTimeoutMs : kDefaultConnectTimeoutMs;
  // A connect that the peer refused is over at once; there is nothing to wait for.
  const std::uint32_t start = pf::timeGetTime();
  // The unsigned difference stays right across the timer's wrap: start 0xFFFFFF00 and now 0x100
  // give 0x200, 512 ms.
  while (record->connected == 0 && record->connectFailed == 0 &&
         pf::timeGetTime() - start < static_cast<std::uint32_t>(timeout)) {
    PumpNetWorkWindow(0);
  }
  // On timeout or failure the record is removed, so no half-open slot stays taken.
  if (record->connected != 0) return IssueNetWorkHandle(slot);
  WriteLogFormat("%d.%d.%d.%d への接続に失敗しました。", bytes[0], bytes[1], bytes[2], bytes[3]);
  RemoveNetWorkRecord(slot);
  return -1;
}

int CloseNetWorkConnection(int handle) {
  if (CheckNetWorkHandle(handle, "CloseNetWorkConnection", nullptr) == nullptr) return -1;
  PumpNetWorkWindow(0);
  // The low 16 bits of a handle are the slot: handle 0x00030005 closes slot 5.
  CloseNetWorkSlot(handle & 0xFFFF);
  return 0;
}

void CloseNetWorkSlot(int slot) {
  NetWorkRecord* record = g_network.table[slot];
  if (record->packetMode != 0) {
    // The packet on its way in, then what is queued to go out, each for a limited time and only
    // while the connection stands.
    std::uint32_t start = pf::timeGetTime();
    // First the packet still coming in is read whole, stopping on error, on loss of the connection
    // or after the time limit.
    while ((record->receiveMissing > 0 || record->receivePrefixBytes > 0) && record->connected != 0 && record->errorFlag == 0 &&
           pf::timeGetTime() - start < kFinalTransferMs) {
      RecvSocket(record);
    }
    start = pf::timeGetTime();
    // Then the send ring and any packet partly sent are pushed out, pumping the window between
    // tries.
    while ((record->sendRing.dataLength > 0 || record->sendRemaining > 0) && record->connected != 0 &&
           pf::timeGetTime() - start < kFinalTransferMs) {
      SendSocket(record);
      PumpNetWorkWindow(0);
    }
  }
  // The record goes whatever the drain loops managed.
  RemoveNetWorkRecord(slot);
}

// 1 when a connection was taken, -1 otherwise; with no free record the waiting peer is still
// refused, not left queued.
int AcceptNetWork() {
  if (g_network.listenSocket == pf::kInvalidSocket) return -1;
  const int slot = FindFreeNetWorkSlot();
  if (slot < 0) {
    WriteLogText("空きソケットデータがなかったので accept を拒否しました \n");
    RefusePendingConnection();
    return -1;
  }
  NetWorkRecord* record = AddNetWorkRecord(slot);
  if (record == nullptr) {
    RefusePendingConnection();
    return -1;
  }
  // Set before the accept; if it fails the record is removed with them.
  record->accepted = 1;
  record->connected = 1;
  pf::SocketAddress peer{};
  int length = sizeof peer;
  record->socket = pf::SocketAccept(g_network.listenSocket, &peer, &length);
  if (record->socket == pf::kInvalidSocket) {
    WriteNetWorkErrorLog("acceptに失敗しました");
    RemoveNetWorkRecord(slot);
    return -1;
  }
  CopyBytes(record->peerAddress, peer.address, 4);
  // Kept in network order, as StartConnect stores peerPort.
  record->peerPort = peer.port;
  SendWithoutDelay(record);
  if (pf::WSAAsyncSelect(record->socket, g_network.hiddenWindow, kSocketNoticeMessage, kAcceptedEvents) != 0) {
    WriteNetWorkErrorLog("WSAAsyncSelectのエラー in AcceptNetWork");
    RemoveNetWorkRecord(slot);
    return -1;
  }
  // The handle is not returned here; GetNewAcceptNetWork hands it out later.
  IssueNetWorkHandle(slot);
  return 1;
}

int GetNetWorkAcceptState(int handle) {
  NetWorkRecord* record = CheckNetWorkHandle(handle, "GetNetWorkAcceptState", "GetNetWorkAcceptStateh");
  if (record == nullptr) return -1;
  // A close comes after the last byte has been read: bytes left in the socket must not hide it.
  if (record->receiveBytesInSocket > 0) TakeSocketBytesIntoRing(record);
  PumpNetWorkWindow(0);
  // Records that the caller has seen the connection go.
  if (record->connected == 0) record->lostObserved = 1;
  return record->connected;
}

// Returns the port actually bound, in host order, so port 0 lets the system choose one and the
// caller learns which.
int StartListenNetWork(std::uint32_t address, int port) {
  if (StartLayerForUse() != 0) return -1;
  if (port == -1) port = kDefaultNetWorkPort;
  if (port < 0 || port > 0xFFFF) return -1;
  // One listening socket at a time: any earlier one is closed first.
  StopListenNetWork();
  const pf::Socket socket = pf::CreateSocket(pf::kAddressFamilyInet, pf::kSocketStream, pf::kProtocolTcp);
  if (socket == pf::kInvalidSocket) {
    WriteNetWorkErrorLog("WINSOCK.DLLが動作していません、ソケットの作成に失敗しました");
    return -1;
  }
  const pf::SocketAddress local = InetSocketAddress(address, port);
  pf::SocketAddress bound{};
  int length = sizeof bound;
  // Any failing step closes the new socket; listenSocket stays invalid, since StopListenNetWork
  // already cleared it.
  if (pf::SocketBind(socket, &local, sizeof local) != 0 || pf::SocketListen(socket, kListenBacklog) != 0 ||
      pf::WSAAsyncSelect(socket, g_network.hiddenWindow, kSocketNoticeMessage, pf::FD_ACCEPT) != 0 ||
      pf::GetSocketName(socket, &bound, &length) != 0) {
    WriteNetWorkErrorLog("接続の待ち受けを開始できませんでした");
    pf::CloseSocket(socket);
    return -1;
  }
  g_network.listenSocket = socket;
  return pf::NetworkToHost16(bound.port);
}

int StopListenNetWork() {
  if (g_network.listenSocket == pf::kInvalidSocket) return 0;
  // No events cancels the notices, so none arrives for a socket after it is closed.
  pf::WSAAsyncSelect(g_network.listenSocket, g_network.hiddenWindow, 0, 0);
  pf::CloseSocket(g_network.listenSocket);
  g_network.listenSocket = pf::kInvalidSocket;
  return 0;
}

// Each accepted record is handed out once, in list order; -1 when none waits or the layer has not
// started.
int GetNewAcceptNetWork() {
  if (g_network.started == 0) return -1;
  for (ListNode* node = g_network.head.next; node != &g_network.tail; node = node->next) {
    NetWorkRecord* record = g_network.table[node->value];
    if (record->accepted != 0 && record->handedOut == 0) {
      record->handedOut = 1;
      return NetWorkHandleOf(node->value);
    }
  }
  return -1;
}

}  // namespace zelvo
