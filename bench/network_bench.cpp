// Framed message throughput over the loopback address: a message sent on one library connection
// and read whole from its peer connection, the library driving both ends from one thread through
// its socket notices. The peers: plain blocking sockets moving the same bytes (the same 4-byte
// length and payload), a sender and a receiver thread, one message at a time, the sender sleeping
// until the receiver has the message. One receiver is told the message's length and takes length
// and payload in one call; the other reads the length first and then that many bytes, as a
// receiver of messages of any length must (reading the length while the payload is still arriving
// sends the acknowledgement that was due with a window narrowed by what waits, and the rest then
// arrives in parts; the library only peeks at the length of a long payload, and when the whole
// payload is already behind it leaves both in the socket until the program reads them). The library's
// loopback connections send with reno, without the pacing of the system's congestion control; the
// peers keep the system's choice, and the told-length peer runs once more with reno, so that the
// table shows both. Before the timing each side's first messages are compared with what was sent
// (ours the first two: the second, after a long first one, takes the library's path for long
// packets). All are timed by the process's CPU time, every thread counted: on the one core they
// are given that is all the time either side takes, while the other programs of a loaded machine
// do not count. The repetitions of all of them run in a random interleaved order, so that a change
// in the machine's load over the run falls on every side alike. Every side's payloads sit at the
// same place: 4 bytes into a buffer, behind the room of a length, as a peer's framed payload is
// (the kernel copies a payload at one offset from its socket memory faster than at another).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <zelvo/zelvo.h>

#include "media/core/library_lock.h"
#include "media/core/network_layer.h"
#include "platform/kernel/kernel.h"

namespace {

std::uint32_t Loopback() {
  const unsigned char bytes[4] = {127, 0, 0, 1};
  std::uint32_t value;
  std::memcpy(&value, bytes, 4);
  return value;
}

void SetRate(benchmark::State& state, std::int64_t bytesPerIteration) {
  state.SetBytesProcessed(state.iterations() * bytesPerIteration);
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytesPerIteration) * state.iterations() / 1e6,
                                              benchmark::Counter::kIsRate);
}

// The bytes of a message: a pattern, so that a byte out of place shows.
std::vector<char> MessageBytes(int size) {
  std::vector<char> bytes(static_cast<std::size_t>(size));
  std::uint32_t x = 12345;
  for (char& b : bytes) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<char>(x >> 24);
  }
  return bytes;
}

void BM_FramedMessages(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  zelvo::LibraryLockGuard lock;
  const int port = zelvo::StartListenNetWork(Loopback(), 0);
  const int client = zelvo::OpenNetWorkConnection(Loopback(), port);
  int server = -1;
  for (int i = 0; i < 100000 && server == -1; ++i) {
    zelvo::PumpNetWorkWindow(0);
    server = zelvo::GetNewAcceptNetWork();
  }
  if (client == -1 || server == -1) {
    state.SkipWithError("no connection");
    return;
  }
  // The payloads sit where the peers' do: 4 bytes into a buffer that starts with room for a length.
  const std::vector<char> message = MessageBytes(size);
  std::vector<char> sendBuffer(static_cast<std::size_t>(size) + 4), receiveBuffer(static_cast<std::size_t>(size) + 4);
  char* const payload = sendBuffer.data() + 4;
  char* const received = receiveBuffer.data() + 4;
  std::memcpy(payload, message.data(), message.size());
  for (int check = 0; check < 2 && !state.error_occurred(); ++check) {
    std::memset(received, 0, message.size());
    zelvo::NetWorkSend(client, payload, size);
    for (int pass = 0; pass < 1000000 && zelvo::GetNetWorkDataLength(server) < size; ++pass) {
    }
    if (zelvo::NetWorkRecv(server, received, size) != 0 || std::memcmp(received, message.data(), message.size()) != 0) {
      state.SkipWithError("the message read is not the message sent");
    }
  }
  for (auto _ : state) {
    if (state.error_occurred()) break;
    zelvo::NetWorkSend(client, payload, size);
    while (zelvo::GetNetWorkDataLength(server) < size) {
    }
    zelvo::NetWorkRecv(server, received, size);
  }
  SetRate(state, size);
  zelvo::CloseNetWorkConnection(client);
  zelvo::CloseNetWorkConnection(server);
  zelvo::StopListenNetWork();
}

// Two connected blocking TCP sockets on the loopback address, sending with the system's congestion
// control or with reno.
bool PlainPair(int* sender, int* receiver, bool reno) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
    ::close(listener);
    return false;
  }
  *sender = ::socket(AF_INET, SOCK_STREAM, 0);
  if (reno) {
    setsockopt(listener, IPPROTO_TCP, TCP_CONGESTION, "reno", 4);
    setsockopt(*sender, IPPROTO_TCP, TCP_CONGESTION, "reno", 4);
  }
  const bool connected = ::connect(*sender, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
  *receiver = connected ? ::accept(listener, nullptr, nullptr) : -1;
  ::close(listener);
  return connected && *receiver >= 0;
}

bool SendAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t sent = ::send(fd, data, n, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    n -= static_cast<std::size_t>(sent);
  }
  return true;
}

// Reads one message as the plain receiver does; false at the end of the stream.
bool ReceivePlainMessage(int fd, bool readsLength, std::vector<char>* buffer) {
  if (!readsLength) {
    return ::recv(fd, buffer->data(), buffer->size(), MSG_WAITALL) == static_cast<ssize_t>(buffer->size());
  }
  std::int32_t length = 0;
  if (::recv(fd, &length, 4, MSG_WAITALL) != 4 || length < 0) return false;
  buffer->resize(static_cast<std::size_t>(length));
  return ::recv(fd, buffer->data(), buffer->size(), MSG_WAITALL) == static_cast<ssize_t>(length);
}

void BM_PlainBlockingSockets(benchmark::State& state, bool readsLength, bool reno) {
  const int size = static_cast<int>(state.range(0));
  int sender = -1, receiver = -1;
  if (!PlainPair(&sender, &receiver, reno)) {
    state.SkipWithError("no connection");
    return;
  }
  const std::vector<char> message = MessageBytes(size);
  std::vector<char> frame(static_cast<std::size_t>(size) + 4);
  std::memcpy(frame.data(), &size, 4);
  std::memcpy(frame.data() + 4, message.data(), message.size());
  std::atomic<std::int64_t> messagesRead{0};
  std::atomic<bool> firstSame{false};
  std::thread reader([&] {
    // Told the length, the receiver takes the whole frame; reading it, the payload alone.
    const std::vector<char>& expected = readsLength ? message : frame;
    std::vector<char> buffer(expected.size());
    while (ReceivePlainMessage(receiver, readsLength, &buffer)) {
      if (messagesRead.load(std::memory_order_relaxed) == 0) firstSame.store(buffer == expected, std::memory_order_relaxed);
      messagesRead.fetch_add(1, std::memory_order_release);
      messagesRead.notify_one();
    }
    messagesRead.store(-1, std::memory_order_release);
    messagesRead.notify_one();
  });
  // Waiting for the reader sleeps, as a blocking program does: a spinning wait would take the one
  // core from the reader.
  std::int64_t sent = 0;
  auto sendOne = [&] {
    SendAll(sender, frame.data(), frame.size());
    ++sent;
    for (std::int64_t read = messagesRead.load(std::memory_order_acquire); read >= 0 && read < sent;
         read = messagesRead.load(std::memory_order_acquire)) {
      messagesRead.wait(read, std::memory_order_acquire);
    }
  };
  sendOne();
  if (!firstSame.load(std::memory_order_relaxed)) state.SkipWithError("the message read is not the message sent");
  for (auto _ : state) {
    if (state.error_occurred()) break;
    sendOne();
  }
  SetRate(state, size);
  ::shutdown(sender, SHUT_RDWR);
  reader.join();
  ::close(sender);
  ::close(receiver);
}

constexpr std::int64_t kSizes[] = {1024, 64 * 1024, 1024 * 1024};

class RateCollector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> rates;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      auto it = r.counters.find("MB/s");
      if (it != r.counters.end() && r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        rates[r.run_name.function_name + "/" + r.run_name.args] = it->second.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

// Loopback timings swing with the machine's load: each figure is the median of five runs.
BENCHMARK(BM_FramedMessages)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->MeasureProcessCPUTime()->Repetitions(5);
BENCHMARK_CAPTURE(BM_PlainBlockingSockets, told_length, false, false)
    ->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->MeasureProcessCPUTime()->Repetitions(5);
BENCHMARK_CAPTURE(BM_PlainBlockingSockets, told_length_reno, false, true)
    ->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->MeasureProcessCPUTime()->Repetitions(5);
BENCHMARK_CAPTURE(BM_PlainBlockingSockets, reading_length, true, false)
    ->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->MeasureProcessCPUTime()->Repetitions(5);

int main(int argc, char** argv) {
  setenv("ZELVO_HOST", "headless", 1);
  pf::SetVirtualClock(false);
  char title[64];
  std::snprintf(title, sizeof title, "zelvo-bench-%d", static_cast<int>(getpid()));
  SetLogFileEnabled(0);
  SwitchWindowMode(1);
  SetWindowTitleText(title);
  if (StartUpLibrary() != 0) return 1;
  std::vector<char*> arguments(argv, argv + argc);
  char interleaved[] = "--benchmark_enable_random_interleaving=true";
  arguments.insert(arguments.begin() + 1, interleaved);
  int argumentCount = static_cast<int>(arguments.size());
  benchmark::Initialize(&argumentCount, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(argumentCount, arguments.data())) return 1;
  RateCollector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-24s %10s %18s %8s %18s %8s %18s %8s\n", "framed message, bytes", "ours MB/s", "told length MB/s",
              "ratio", "told, reno MB/s", "ratio", "reads length MB/s", "ratio");
  for (std::int64_t size : kSizes) {
    const std::string suffix = "/" + std::to_string(size);
    const double ours = reporter.rates["BM_FramedMessages" + suffix];
    const double told = reporter.rates["BM_PlainBlockingSockets/told_length" + suffix];
    const double toldReno = reporter.rates["BM_PlainBlockingSockets/told_length_reno" + suffix];
    const double reading = reporter.rates["BM_PlainBlockingSockets/reading_length" + suffix];
    if (told > 0 && toldReno > 0 && reading > 0) {
      std::printf("%-24lld %10.0f %18.0f %8.2f %18.0f %8.2f %18.0f %8.2f\n", static_cast<long long>(size), ours, told,
                  ours / told, toldReno, ours / toldReno, reading, ours / reading);
    }
  }
  benchmark::Shutdown();
  ShutDownLibrary();
  return 0;
}
