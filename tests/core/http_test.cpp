// HTTP 1.0 transfers against a small server of the test on the loopback address: bodies with and
// without a length, in chunks, failures by status, by a cut-off reply, by a line or a header block
// too long and by a reply that cannot be read, a server that drips its reply, POST and HEAD, and
// the URL helpers.
#include <fstream>
#include <sstream>
#include <thread>

#include "media/core/http_downloads.h"
#include "network_fixture.h"

namespace zelvo_test {
namespace {

using zelvo::g_downloads;

// Answers each connection, in turn, with the next reply and closes it; keeps the requests.
class HttpServer {
 public:
  // Members start in declaration order: Listen fills port_, which is declared first, and thread_
  // is declared last, so Run starts only after replies_ is filled.
  explicit HttpServer(std::vector<std::string> replies)
      : listener_(RawPeer::Listen(&port_)), replies_(std::move(replies)), thread_([this] { Run(); }) {}
  // Joins here only when Requests has not joined already, so the server thread never outlives the
  // object.
  ~HttpServer() {
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Waits until every reply has been served, or until an accept timed out, before reading
  // requests_. A second call would join a thread that is no longer joinable, which std::thread
  // rejects with an exception.
  std::vector<std::string> Requests() {
    thread_.join();
    return requests_;
  }

 private:
  // Reads one byte at a time, so nothing past the header block is taken by mistake. The end is the
  // first CR LF CR LF, or else a double LF (the POST and HEAD requests use bare LF). A receive
  // that returns nothing returns what has been read so far.
  static std::string ReadRequest(RawPeer& connection) {
    std::string request;
    std::size_t end = std::string::npos;
    while (end == std::string::npos) {
      std::string more = connection.Receive(1, 5000);
      if (more.empty()) return request;
      request += more;
      end = request.find("\r\n\r\n");
      if (end != std::string::npos) {
        end += 4;
      } else if ((end = request.find("\n\n")) != std::string::npos) {
        end += 2;
      }
    }
    const std::size_t length = request.find("Content-Length: ");
    // A length counts only if it appears inside the header block. For the POST of "a=1&b" the
    // header gives 5; no body byte has been read yet, since reading stops at the end of the
    // headers, so 5 more are received.
    if (length != std::string::npos && length < end) {
      // Adding 16 skips "Content-Length: "; stoul stops at the line break that follows the digits.
      const std::size_t body = std::stoul(request.substr(length + 16));
      request += connection.Receive(body - (request.size() - end), 5000);
    }
    return request;
  }
  // One connection is served per reply, in order, with up to 20 s to wait for each. If no client
  // comes, the remaining replies are never sent. Each connection goes out of scope at the end of
  // its pass, which gives the close that bodies without a length rely on.
  void Run() {
    for (const std::string& reply : replies_) {
      RawPeer connection = listener_.Accept(20000);
      if (!connection.Valid()) return;
      requests_.push_back(ReadRequest(connection));
      connection.SendAll(reply.data(), reply.size());
    }
  }

  int port_ = 0;
  RawPeer listener_;
  std::vector<std::string> replies_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

class Http : public NetworkTest {
 protected:
  // Every transfer is closed before the base teardown, so none carries over into the next test.
  void TearDown() override {
    zelvo::CloseAllDownloads();
    NetworkTest::TearDown();
  }
  // Opens a transfer the way a caller of the slots would fill one.
  int Start(int method, const std::string& url, int target, void** body = nullptr, const std::string& post = "") {
    const int slot = zelvo::AllocDownloadSlot();
    EXPECT_GE(slot, 0);
    zelvo::DownloadSlot* d = g_downloads.slots[slot];
    unsigned char address[4];
    char fileName[zelvo::kHttpFileNameSize];
    // OpenHttpConnection splits the URL into the slot's host, path and port. The file name stays
    // local and is used only for a file target, e.g. "/files/data.bin" gives "data.bin".
    d->connection = zelvo::OpenHttpConnection(url.c_str(), 0, address, d->host, d->path, fileName, &d->port);
    EXPECT_NE(d->connection, -1);
    d->method = method;
    d->target = target;
    // bodyOut is where the finished body pointer is written; it stays nullptr for HEAD requests,
    // which pass no body.
    d->bodyOut = body;
    if (target == zelvo::kDownloadToFile) d->file = pf::CreateFile(fileName, pf::kGenericWrite, 0, pf::kCreateAlways);
    if (!post.empty()) {
      // The POST data is copied into memory from the library's allocator without a terminating
      // NUL; postLength carries its size.
      d->postData = static_cast<char*>(ZELVO_ALLOC(post.size()));
      std::memcpy(d->postData, post.data(), post.size());
      d->postLength = static_cast<int>(post.size());
    }
    return slot;
  }
  zelvo::DownloadSlot* Run(int slot) {
    // Pumps until the result leaves kDownloadRunning. The slot is returned even when the pump
    // gives up, and the EXPECT then reports the timeout.
    EXPECT_TRUE(PumpUntil([&] { return g_downloads.slots[slot]->result != zelvo::kDownloadRunning; }));
    return g_downloads.slots[slot];
  }
  std::string FileText(const char* name) const {
    // Reads the file back in binary mode from the scratch folder, so the downloaded bytes are
    // compared exactly.
    std::ifstream in(folder_ + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
};

TEST_F(Http, GetIntoMemoryTakesTheBodyUpToItsLength) {
  // Content-Length is 11 but 16 bytes follow: only "hello world" may be kept, and the trailing
  // "EXTRA" is ignored.
  HttpServer server({"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 11\r\n\r\nhello worldEXTRA"});
  void* body = nullptr;
  const int slot = Start(zelvo::kHttpGet, server.Url("/dir/a b.txt"), zelvo::kDownloadToMemory, &body);
  zelvo::DownloadSlot* d = Run(slot);
  EXPECT_EQ(d->result, zelvo::kDownloadDone);
  EXPECT_EQ(d->detail, zelvo::kDownloadDetailUnset);
  EXPECT_EQ(d->contentLength, 11);
  ASSERT_EQ(d->received, 11);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(std::string(static_cast<char*>(body), 11), "hello world");
  EXPECT_EQ(d->connection, -1);
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The space in "a b" goes out as '+', and the request asks the server to close after replying.
  EXPECT_EQ(requests[0], "GET /dir/a+b.txt HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                             "\r\nConnection: close\r\n\r\n");
  zelvo::TrackedFree(body);
}

TEST_F(Http, FailedTransfersTellWhyAndKeepNoBody) {
  // Once "X-Long: " is added in front, this line is longer than kMaxHttpLine.
  const std::string longLine(zelvo::kMaxHttpLine, 'a');
  const std::string replies[] = {
      "HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found",
      "HTTP/1.0 500 Server Error\r\n\r\n",
      "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(40, 'x'),   // cut off
      "HTTP/1.0 200 OK\r\nX-Long: " + longLine + "\r\n\r\nbody",
      "",                                                                          // closed at once
  };
  // The details match the replies one for one: 404 gives NotFound; 500 and the overlong line give
  // Status; 40 of 100 promised bytes and an immediate close both give Ended.
  const int details[] = {zelvo::kDownloadDetailNotFound, zelvo::kDownloadDetailStatus, zelvo::kDownloadDetailEnded,
                         zelvo::kDownloadDetailStatus, zelvo::kDownloadDetailEnded};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    HttpServer server({replies[i]});
    // The pointer starts as a non-null sentinel, so the check below shows that the failure writes
    // nullptr into it.
    void* body = reinterpret_cast<void*>(1);
    zelvo::DownloadSlot* d = Run(Start(zelvo::kHttpGet, server.Url("/f"), zelvo::kDownloadToMemory, &body));
    EXPECT_EQ(d->result, zelvo::kDownloadFailed);
    EXPECT_EQ(d->detail, details[i]);
    EXPECT_EQ(d->body, nullptr);
    EXPECT_EQ(body, nullptr);   // a body allocated for the length is gone with its pointer
  }
  // Only the two replies with a status are logged, 404 before 500.
  EXPECT_TRUE(InOrder(ReadLog(), {"接続に失敗しました (戻り値:404)", "接続に失敗しました (戻り値:500)"}));
}

// Each reply ends either with its body, whole and alone, or with a failure that keeps nothing.
// A reply and how its memory download ends.
struct ReplyCase {
  // Shown by SCOPED_TRACE, so a failure names its case.
  const char* name;
  std::string reply;
  int detail;         // kDownloadDetailUnset: the transfer is done
  std::string body;
};

// A memory download's end: failed with the detail and no body kept, or (detail unset) done with
// exactly the body, which is freed here.
void ExpectEnd(const zelvo::DownloadSlot* d, void* body, int detail, const std::string& expected) {
  // A failure must leave the caller's pointer null, whatever it held before.
  if (detail != zelvo::kDownloadDetailUnset) {
    EXPECT_EQ(d->result, zelvo::kDownloadFailed);
    EXPECT_EQ(d->detail, detail);
    EXPECT_EQ(body, nullptr);
    return;
  }
  EXPECT_EQ(d->result, zelvo::kDownloadDone);
  ASSERT_EQ(d->received, static_cast<int>(expected.size()));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(std::string(static_cast<char*>(body), expected.size()), expected);
  // The body came from the library's allocator, so it goes back through TrackedFree.
  zelvo::TrackedFree(body);
}

TEST_F(Http, RepliesEndWithTheirBodyOrAFailure) {
  const std::string ok = "HTTP/1.0 200 OK\r\n";
  const std::string chunked = ok + "Transfer-Encoding: chunked\r\n";
  // Worked cases: a tab and a trailing space around 5 are still accepted. 4294967301 is 2^32 + 5,
  // so cutting it to 32 bits would wrongly read 5, and it is refused. 67108865 is 64 MiB + 1 and
  // fails for memory. The chunks give 5 + 6 = 11 bytes, "hello world": ";x=1" is skipped,
  // Content-Length is ignored, and the trailer is dropped. Hex "A" is 10 bytes, and 80000000 is
  // 2^31.
  const ReplyCase cases[] = {
      {"length without a space", ok + "Content-Length:5\r\n\r\nhelloEXTRA", zelvo::kDownloadDetailUnset, "hello"},
      {"length after a tab", ok + "Content-Length:\t5 \r\n\r\nhelloEXTRA", zelvo::kDownloadDetailUnset, "hello"},
      {"lower-case name", ok + "content-length: 5\r\n\r\nhelloEXTRA", zelvo::kDownloadDetailUnset, "hello"},
      {"line feeds alone", "HTTP/1.1 200 OK\nCONTENT-LENGTH: 5\n\nhelloEXTRA", zelvo::kDownloadDetailUnset, "hello"},
      {"empty body", ok + "Content-Length: 0\r\n\r\nEXTRA", zelvo::kDownloadDetailUnset, ""},
      {"empty body, then the close", ok + "Content-Length: 0\r\n\r\n", zelvo::kDownloadDetailUnset, ""},
      {"a long header line", ok + "X-Long: " + std::string(3000, 'a') + "\r\nContent-Length: 2\r\n\r\nok",
       zelvo::kDownloadDetailUnset, "ok"},
      {"chunks", chunked + "Content-Length: 3\r\n\r\n5\r\nhello\r\n6;x=1\r\n world\r\n0\r\nX-Trailer: 1\r\n\r\n",
       zelvo::kDownloadDetailUnset, "hello world"},
      {"upper-case chunk sizes", ok + "transfer-encoding: Chunked\r\n\r\nA\r\n0123456789\r\n0\r\n\r\n",
       zelvo::kDownloadDetailUnset, "0123456789"},
      {"length past 2^32", ok + "Content-Length: 4294967301\r\n\r\nhello", zelvo::kDownloadDetailStatus, ""},
      {"length past 2^31", ok + "Content-Length: 2147483648\r\n\r\nhello", zelvo::kDownloadDetailStatus, ""},
      {"length not a number", ok + "Content-Length: 5x\r\n\r\nhello", zelvo::kDownloadDetailStatus, ""},
      {"negative length", ok + "Content-Length: -1\r\n\r\nhello", zelvo::kDownloadDetailStatus, ""},
      {"two lengths", ok + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello!", zelvo::kDownloadDetailStatus, ""},
      {"length past memory", ok + "Content-Length: 67108865\r\n\r\nhello", zelvo::kDownloadDetailNoMemory, ""},
      {"header without a colon", ok + "Bogus header\r\nContent-Length: 5\r\n\r\nhello", zelvo::kDownloadDetailStatus, ""},
      {"header with a NUL", ok + std::string("Content-Length: 5\0 7\r\n\r\nhello", 29), zelvo::kDownloadDetailStatus, ""},
      {"status past three digits", "HTTP/1.0 2000 OK\r\n\r\n", zelvo::kDownloadDetailStatus, ""},
      {"no status line", "200 OK\r\n\r\nhello", zelvo::kDownloadDetailStatus, ""},
      {"other coding", ok + "Transfer-Encoding: gzip, chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", zelvo::kDownloadDetailStatus, ""},
      {"bad chunk size", chunked + "\r\nzz\r\nhello\r\n0\r\n\r\n", zelvo::kDownloadDetailStatus, ""},
      {"chunk size past 2^31", chunked + "\r\n80000000\r\nhello\r\n", zelvo::kDownloadDetailStatus, ""},
      {"chunk without its end", chunked + "\r\n5\r\nhelloX\r\n0\r\n\r\n", zelvo::kDownloadDetailStatus, ""},
      {"cut-off status line", "HTTP/1.0 20", zelvo::kDownloadDetailEnded, ""},
      {"cut-off header line", ok + "Content-Len", zelvo::kDownloadDetailEnded, ""},
      {"cut-off chunks", chunked + "\r\n5\r\nhello\r\n", zelvo::kDownloadDetailEnded, ""},
      {"cut-off chunk line", chunked + "\r\n5", zelvo::kDownloadDetailEnded, ""},
  };
  // Each case gets a fresh server that serves exactly one reply.
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    HttpServer server({c.reply});
    void* body = reinterpret_cast<void*>(1);
    const zelvo::DownloadSlot* d = Run(Start(zelvo::kHttpGet, server.Url("/f"), zelvo::kDownloadToMemory, &body));
    ExpectEnd(d, body, c.detail, c.body);
  }
}

// The server side of a transfer driven from the test's own thread, one step at a time.
class HeldPeer {
 public:
  // Only the listener is opened here; the test's own thread then sends each byte and pumps the
  // library between steps.
  HeldPeer() : listener_(RawPeer::Listen(&port_)) {}
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/f"; }
  // Takes the connection and its GET request, which the first pump passes send.
  bool TakeRequest() {
    // The connection that Start began waits in the listener's backlog, so this accept takes it.
    connection_ = listener_.Accept(5000);
    const std::string request = "GET /f HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                                "\r\nConnection: close\r\n\r\n";
    // Ten pump passes give the library time to send its GET; the bytes received must then match
    // the request exactly.
    for (int pass = 0; pass < 10; ++pass) PumpMessages();
    return connection_.Receive(request.size(), 5000) == request;
  }
  RawPeer& connection() { return connection_; }

 private:
  int port_ = 0;
  RawPeer listener_;
  RawPeer connection_;
};

// The reply reaches the transfer one byte per pump pass; the second server closes partway through a
// header line, whose bytes the transfer has gathered by then, and the close must still be seen.
TEST_F(Http, AReplyDrippingOneBytePerPassEndsWithItsBodyOrItsCutOff) {
  const ReplyCase cases[] = {
      {"whole", "HTTP/1.0 200 OK\r\nServer: drip\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n4\r\ndefg\r\n0\r\n\r\n",
       zelvo::kDownloadDetailUnset, "abcdefg"},
      {"cut off in a header line", "HTTP/1.0 200 OK\r\nContent-Le", zelvo::kDownloadDetailEnded, ""},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeldPeer peer;
    void* body = nullptr;
    const int slot = Start(zelvo::kHttpGet, peer.Url(), zelvo::kDownloadToMemory, &body);
    ASSERT_TRUE(peer.TakeRequest());
    for (char byte : c.reply) {
      // Checked before each byte is sent: the transfer must not end while the reply is still
      // incomplete.
      ASSERT_EQ(g_downloads.slots[slot]->result, zelvo::kDownloadRunning);
      ASSERT_TRUE(peer.connection().SendAll(&byte, 1));
      PumpMessages();
    }
    // In the cut-off case the close is the only sign that the reply has ended, and "Content-Le" is
    // already held by the transfer.
    peer.connection().Close();
    const zelvo::DownloadSlot* d = Run(slot);
    ExpectEnd(d, body, c.detail, c.body);
  }
}

TEST_F(Http, MemoryForABodyGrowsWithItsBytes) {
  HeldPeer peer;
  void* body = nullptr;
  const int slot = Start(zelvo::kHttpGet, peer.Url(), zelvo::kDownloadToMemory, &body);
  ASSERT_TRUE(peer.TakeRequest());
  // The header promises 50,000,000 bytes, but only 10,000 are ever sent.
  const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: 50000000\r\n\r\n";
  ASSERT_TRUE(peer.connection().SendAll(head.data(), head.size()));
  const std::vector<char> start = PatternBytes(10000, 3);
  ASSERT_TRUE(peer.connection().SendAll(start.data(), start.size()));
  zelvo::DownloadSlot* d = g_downloads.slots[slot];
  ASSERT_TRUE(PumpUntil([&] { return d->received == 10000; }, 100000));
  EXPECT_EQ(d->contentLength, 50000000);
  // After 10,000 bytes the capacity is at most 40,000, so memory grows with what arrives rather
  // than being taken for the promised length at the start.
  EXPECT_LE(d->bodyCapacity, 4 * 10000);
  EXPECT_EQ(std::memcmp(body, start.data(), start.size()), 0);
  peer.connection().Close();
  Run(slot);
  EXPECT_EQ(d->result, zelvo::kDownloadFailed);
  EXPECT_EQ(d->detail, zelvo::kDownloadDetailEnded);
  // The close comes before the promised length is reached, so the transfer ends as Ended and the
  // partial body is dropped.
  EXPECT_EQ(body, nullptr);
}

TEST_F(Http, AnEndlessHeaderBlockIsRefused) {
  // Each fill line is 8 + 40 + 2 = 50 bytes, repeated up to 1 MiB, far beyond the header block
  // limit.
  std::string reply = "HTTP/1.0 200 OK\r\n";
  while (reply.size() < 1024 * 1024) reply += "X-Fill: " + std::string(40, 'f') + "\r\n";
  HttpServer server({reply});
  // Sent to a file, so no body pointer is involved; the header limit alone must end the transfer.
  const int slot = Start(zelvo::kHttpGet, server.Url("/f"), zelvo::kDownloadToFile);
  // Passes that took header bytes: passes that found nothing new to read depend on how fast the
  // server thread sends, not on the client.
  int readingPasses = 0;
  int lastHeaderBytes = 0;
  EXPECT_TRUE(PumpUntil([&] {
    const zelvo::DownloadSlot* running = g_downloads.slots[slot];
    if (running->headerBytes != lastHeaderBytes) ++readingPasses;
    lastHeaderBytes = running->headerBytes;
    return running->result != zelvo::kDownloadRunning;
  }));
  zelvo::DownloadSlot* d = g_downloads.slots[slot];
  EXPECT_EQ(d->result, zelvo::kDownloadFailed);
  EXPECT_EQ(d->detail, zelvo::kDownloadDetailStatus);
  // The transfer stops within 64 bytes past the limit instead of reading the whole megabyte.
  EXPECT_LE(d->headerBytes, zelvo::kMaxHttpHeaderBlock + 64);
  EXPECT_LT(readingPasses, 2 * zelvo::kMaxHttpHeaderBlock / 50);   // at least a line a pass, then no more
}

TEST_F(Http, GetWithoutLengthEndsWhenTheServerCloses) {
  const std::vector<char> data = PatternBytes(10000, 9);
  const std::string reply = "HTTP/1.0 200 OK\r\nServer: test\r\n\r\n" + std::string(data.begin(), data.end());
  // The same reply with no length is served twice: once into a file and once into memory.
  HttpServer server({reply, reply});
  zelvo::DownloadSlot* d = Run(Start(zelvo::kHttpGet, server.Url("/files/data.bin"), zelvo::kDownloadToFile));
  EXPECT_EQ(d->result, zelvo::kDownloadDone);
  // With no length given, contentLength stays -1 and the server's close ends the transfer.
  EXPECT_EQ(d->contentLength, -1);
  EXPECT_EQ(d->received, 10000);
  EXPECT_EQ(FileText("data.bin"), std::string(data.begin(), data.end()));
  void* body = nullptr;
  d = Run(Start(zelvo::kHttpGet, server.Url("/files/data.bin"), zelvo::kDownloadToMemory, &body));
  EXPECT_EQ(d->result, zelvo::kDownloadDone);
  ASSERT_EQ(d->received, 10000);
  EXPECT_EQ(std::memcmp(body, data.data(), 10000), 0);
  zelvo::TrackedFree(body);
}

TEST_F(Http, PostSendsItsDataAndHeadReadsTheLength) {
  HttpServer server({"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok",
                     "HTTP/1.0 200 OK\r\nServer: test\r\nContent-Length: 1234\r\n\r\n",
                     "HTTP/1.0 200 OK\r\nServer: test\r\n\r\n"});
  void* body = nullptr;
  // The POST request must carry "Content-Length: 5" for "a=1&b" (see the request checked below).
  zelvo::DownloadSlot* post = Run(Start(zelvo::kHttpPost, server.Url("/form"), zelvo::kDownloadToMemory, &body, "a=1&b"));
  EXPECT_EQ(post->result, zelvo::kDownloadDone);
  EXPECT_EQ(std::string(static_cast<char*>(body), 2), "ok");
  zelvo::TrackedFree(body);
  zelvo::DownloadSlot* head = Run(Start(zelvo::kHttpHead, server.Url("/big"), zelvo::kDownloadToMemory));
  EXPECT_EQ(head->result, zelvo::kDownloadDone);
  // HEAD takes the length from the headers alone; the server sends no body and closes.
  EXPECT_EQ(head->contentLength, 1234);
  // Headers that end without a length tell that none is given.
  zelvo::DownloadSlot* unknown = Run(Start(zelvo::kHttpHead, server.Url("/big"), zelvo::kDownloadToMemory));
  EXPECT_EQ(unknown->result, zelvo::kDownloadDone);
  EXPECT_EQ(unknown->contentLength, -1);
  const std::string port = std::to_string(server.port());
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  // POST and HEAD requests use bare LF line ends, and HEAD sends no Host line.
  EXPECT_EQ(requests[0], "POST /form HTTP/1.0\nHost: 127.0.0.1:" + port + "\nContent-Length: 5\n\na=1&b");
  EXPECT_EQ(requests[1], "HEAD /big HTTP/1.0\n\n");
}

TEST_F(Http, UrlsSplitIntoBoundedParts) {
  struct Case {
    std::string url;
    int result;
    const char* host;
    const char* path;
    const char* file;
    int port;
  };
  const Case cases[] = {
      {"http://example.com", 0, "example.com", "/", "index.htm", -1},
      {"http://h:8080/a/b.html", 0, "h", "/a/b.html", "b.html", 8080},
      {"http://h:0/dir/", 0, "h", "/dir/", "index.htm", -1},
      {"ftp:/x", -1, "", "", "", -1},
      {"http://" + std::string(300, 'h') + "/", -1, "", "", "", -1},
      {"http://h/" + std::string(3000, 'p'), -1, "", "", "", -1},
      {"http://h:70000/", -1, "", "", "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.substr(0, 40));
    char host[zelvo::kHttpHostSize] = "", path[zelvo::kHttpPathSize] = "", file[zelvo::kHttpFileNameSize] = "";
    int port = 0;
    ASSERT_EQ(zelvo::SplitUrl(c.url.c_str(), host, path, file, &port), c.result);
    // After a failed split the outputs are not checked.
    if (c.result != 0) continue;
    EXPECT_STREQ(host, c.host);
    EXPECT_STREQ(path, c.path);
    EXPECT_STREQ(file, c.file);
    EXPECT_EQ(port, c.port);
  }
}

TEST_F(Http, UrlEncodingKeepsItsSafeCharactersAndPairsDoubleByteOnes) {
  char text[64] = "/a b/表.txt";   // 表 is 95 5C, a trail byte that looks like a backslash
  // Both calls return 15, the length of the encoded form "/a+b/%95%5C.txt", but only the second
  // call writes that form into the buffer.
  EXPECT_EQ(zelvo::UrlEncode(text, sizeof text, 0, 1), 15);
  EXPECT_STREQ(text, "/a b/表.txt");
  EXPECT_EQ(zelvo::UrlEncode(text, sizeof text, 0, 0), 15);
  EXPECT_STREQ(text, "/a+b/%95%5C.txt");
  char other[64] = "a/b:c%*-._Z9";
  // With the third argument set to 1, '/', ':' and '%' are escaped as well; three escapes add 2
  // bytes each, taking 12 bytes to 18. '*', '-', '.', '_', letters and digits are kept.
  EXPECT_EQ(zelvo::UrlEncode(other, sizeof other, 1, 0), 18);
  EXPECT_STREQ(other, "a%2Fb%3Ac%25*-._Z9");
  char small[8] = "a b c d";
  // Spaces become '+', one byte each, so the 7 bytes still fit in 8.
  EXPECT_EQ(zelvo::UrlEncode(small, sizeof small, 1, 0), 7);
  char tiny[8] = "\x81\x40\x81\x40";
  EXPECT_EQ(zelvo::UrlEncode(tiny, sizeof tiny, 0, 0), -1);   // 12 bytes do not fit
  // When the result does not fit, the buffer is left exactly as it was.
  EXPECT_STREQ(tiny, "\x81\x40\x81\x40");
}

TEST_F(Http, ProxyRequestsCarryTheWholeUrl) {
  char host[zelvo::kHttpHostSize], path[zelvo::kHttpPathSize], file[zelvo::kHttpFileNameSize];
  int port = 0;
  // With no proxy set, the path is the encoded path and the port defaults to 80.
  ASSERT_EQ(zelvo::PrepareHttpUrl("http://h/a b", 1, host, path, file, &port), 0);   // no proxy set
  EXPECT_STREQ(path, "/a+b");
  EXPECT_EQ(port, 80);
  std::strcpy(zelvo::g_httpSettings.proxyHost, "proxy");
  zelvo::g_httpSettings.proxyPort = 3128;
  ASSERT_EQ(zelvo::PrepareHttpUrl("http://h:8080/a b", 1, host, path, file, &port), 0);
  // With a proxy set, the request goes to the proxy's host and port, and the path becomes the
  // whole URL, including ":8080".
  EXPECT_STREQ(path, "http://h:8080/a+b");
  EXPECT_STREQ(host, "proxy");
  EXPECT_EQ(port, 3128);
  ASSERT_EQ(zelvo::PrepareHttpUrl("http://h/a", 1, host, path, file, &port), 0);
  EXPECT_STREQ(path, "http://h/a");
  // The global settings are reset so that the proxy does not carry over into later tests.
  zelvo::g_httpSettings = zelvo::HttpSettings{};
}

TEST_F(Http, ConnectionFailuresAreLoggedAndLeaveTheSettings) {
  unsigned char address[4];
  char host[zelvo::kHttpHostSize], path[zelvo::kHttpPathSize], file[zelvo::kHttpFileNameSize];
  int port = 0;
  // A URL with no scheme fails before the network layer has been started.
  EXPECT_EQ(zelvo::OpenHttpConnection("no-scheme", 0, address, host, path, file, &port), -1);
  ASSERT_EQ(zelvo::StartNetWorkLayer(nullptr), 0);   // its own lookup of this machine comes first
  // The failure is armed after start-up, so it hits the lookup of "localhost" and not the layer's
  // own lookup.
  pf::testing::FailNextCalls("gethostbyname", 1);
  EXPECT_EQ(zelvo::OpenHttpConnection("http://localhost/", 0, address, host, path, file, &port), -1);
  int closedPort = 0;
  { RawPeer gone = RawPeer::Listen(&closedPort); }
  const std::string url = "http://127.0.0.1:" + std::to_string(closedPort) + "/";
  EXPECT_EQ(zelvo::OpenHttpConnection(url.c_str(), 0, address, host, path, file, &port), -1);
  // The failed connections leave packet mode and auto-close still set to 1.
  EXPECT_EQ(zelvo::GetNetWorkPacketMode(), 1);
  EXPECT_EQ(zelvo::GetNetWorkAutoClose(), 1);
  EXPECT_TRUE(InOrder(ReadLog(), {"ＵＲＬ no-scheme の解析に失敗しました", "ダウンロード先ホスト localhost が見つかりませんでした",
                                  "ダウンロード先ホスト 127.0.0.1 への接続に失敗しました"}));
}

TEST_F(Http, TableHoldsAHundredTransfersAndClosesThemAll) {
  int slots[zelvo::kMaxDownloads];
  // Fills all kMaxDownloads slots; the next allocation returns -1 and logs the table-full message
  // checked at the end.
  for (int& slot : slots) ASSERT_GE(slot = zelvo::AllocDownloadSlot(), 0);
  EXPECT_EQ(zelvo::AllocDownloadSlot(), -1);
  EXPECT_EQ(zelvo::FreeDownloadSlot(slots[50]), 0);
  // Slot 50 is the only free slot, so the next allocation returns it.
  EXPECT_EQ(zelvo::AllocDownloadSlot(), 50);
  // A transfer still running when the table is closed ends as done, its connection closed.
  int port = 0;
  // The listener never accepts, so the connection waits in its backlog and the transfer stays
  // running.
  RawPeer silent = RawPeer::Listen(&port);
  zelvo::DownloadSlot* d = g_downloads.slots[0];
  unsigned char address[4];
  char file[zelvo::kHttpFileNameSize];
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
  d->connection = zelvo::OpenHttpConnection(url.c_str(), 0, address, d->host, d->path, file, &d->port);
  ASSERT_NE(d->connection, -1);
  for (int i = 0; i < 5; ++i) PumpMessages();
  EXPECT_EQ(d->step, 1);
  // Closing the table leaves no slot in use and no live connection in the network layer.
  EXPECT_EQ(zelvo::CloseAllDownloads(), 0);
  EXPECT_EQ(g_downloads.count, 0);
  EXPECT_EQ(zelvo::g_network.liveCount, 0);
  EXPECT_TRUE(InOrder(ReadLog(), {"同時にダウンロードしているファイルが限界に達していたためダウンロードを開始できませんでした"}));
}

}  // namespace
}  // namespace zelvo_test
