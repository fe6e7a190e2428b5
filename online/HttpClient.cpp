#include "online/HttpClient.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#endif

#ifndef _WIN32
#include <condition_variable>
#include <mutex>
#endif

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "online/Detached.h"

namespace online {

namespace {

using std::chrono::milliseconds;

// ---------------------------------------------------------------------------------------------
// The few differences between Winsock and BSD sockets (and the clock of the deadlines)

#ifdef _WIN32
// The system's millisecond tick. The C++ library of the program's compilers (the win32 thread
// model) has no monotonic clock: its steady clock is the wall clock, which moves when the
// system's time is set.
struct Clock {
  using duration = milliseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<Clock>;
  static constexpr bool is_steady = true;
  static time_point now() { return time_point(duration(static_cast<rep>(GetTickCount64()))); }
};

using SocketHandle = SOCKET;
const SocketHandle kNoSocket = INVALID_SOCKET;
const int kSendFlags = 0;

int LastSocketError() { return WSAGetLastError(); }
void CloseSocket(SocketHandle s) { closesocket(s); }
bool WouldBlock(int err) { return err == WSAEWOULDBLOCK; }
bool ConnectPending(int err) { return err == WSAEWOULDBLOCK || err == WSAEINPROGRESS; }
bool Interrupted(int err) { return err == WSAEINTR; }

bool SetNonBlocking(SocketHandle s) {
  u_long on = 1;
  return ioctlsocket(s, FIONBIO, &on) == 0;
}

std::string ErrorText(int err) {
  switch (err) {
    case WSAECONNREFUSED: return "connection refused";
    case WSAECONNRESET: return "connection reset by the server";
    case WSAECONNABORTED: return "connection aborted";
    case WSAETIMEDOUT: return "connection timed out";
    case WSAENETUNREACH: return "network unreachable";
    case WSAEHOSTUNREACH: return "host unreachable";
    case WSAENETDOWN: return "network down";
    case WSAEADDRNOTAVAIL: return "address not available";
    case WSAEAFNOSUPPORT: return "address family not supported";
    default: return "socket error " + std::to_string(err);
  }
}

// Winsock is started once per process, by whichever thread needs it first.
void EnsureSocketsStarted() {
  static const int result = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data);
  }();
  if (result != 0) throw HttpError("Winsock could not be started (error " + std::to_string(result) + ")");
}

// Set once by one thread, waited for with a bound by another.
class Completion {
 public:
  Completion() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~Completion() {
    if (event_) CloseHandle(event_);
  }
  Completion(const Completion&) = delete;
  Completion& operator=(const Completion&) = delete;
  bool Usable() const { return event_ != nullptr; }
  void Set() { SetEvent(event_); }
  bool WaitFor(milliseconds limit) {
    const DWORD ms = limit.count() > 0 ? static_cast<DWORD>(limit.count()) : 0;
    return WaitForSingleObject(event_, ms) == WAIT_OBJECT_0;
  }

 private:
  HANDLE event_;
};
#else
using Clock = std::chrono::steady_clock;

using SocketHandle = int;
const SocketHandle kNoSocket = -1;
#ifdef MSG_NOSIGNAL
const int kSendFlags = MSG_NOSIGNAL;  // a closed peer must not raise SIGPIPE
#else
const int kSendFlags = 0;
#endif

int LastSocketError() { return errno; }
void CloseSocket(SocketHandle s) { close(s); }
bool WouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK; }
bool ConnectPending(int err) { return err == EINPROGRESS; }
bool Interrupted(int err) { return err == EINTR; }

bool SetNonBlocking(SocketHandle s) {
  const int flags = fcntl(s, F_GETFL, 0);
  return flags != -1 && fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}

std::string ErrorText(int err) {
  switch (err) {
    case ECONNREFUSED: return "connection refused";
    case ECONNRESET: return "connection reset by the server";
    case ECONNABORTED: return "connection aborted";
    case ETIMEDOUT: return "connection timed out";
    case ENETUNREACH: return "network unreachable";
    case EHOSTUNREACH: return "host unreachable";
    case ENETDOWN: return "network down";
    case EADDRNOTAVAIL: return "address not available";
    case EAFNOSUPPORT: return "address family not supported";
    case EPIPE: return "connection closed by the server";
    default: return "socket error " + std::to_string(err);
  }
}

void EnsureSocketsStarted() {}

class Completion {
 public:
  bool Usable() const { return true; }
  void Set() {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    changed_.notify_all();
  }
  bool WaitFor(milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return done_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
};
#endif

// Closes the socket when it goes out of scope.
class Socket {
 public:
  explicit Socket(SocketHandle h = kNoSocket) : h_(h) {}
  ~Socket() {
    if (h_ != kNoSocket) CloseSocket(h_);
  }
  Socket(Socket&& other) noexcept : h_(other.h_) { other.h_ = kNoSocket; }
  Socket& operator=(Socket&&) = delete;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  SocketHandle get() const { return h_; }
  bool valid() const { return h_ != kNoSocket; }

 private:
  SocketHandle h_;
};

std::string DurationText(milliseconds d) {
  if (d.count() % 1000 == 0) return std::to_string(d.count() / 1000) + " s";
  return std::to_string(d.count()) + " ms";
}

// Waits until s is readable (or closed), or writable (or failed, for a pending connect).
// Returns false when the time runs out first.
bool WaitFor(SocketHandle s, bool forWrite, milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    long long left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    if (left < 0) left = 0;
#ifdef _WIN32
    fd_set ready, failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(s, &ready);
    FD_SET(s, &failed);  // Winsock reports a failed connect here
    timeval tv;
    tv.tv_sec = static_cast<long>(left / 1000);
    tv.tv_usec = static_cast<long>((left % 1000) * 1000);
    const int r = select(0, forWrite ? nullptr : &ready, forWrite ? &ready : nullptr,
                         forWrite ? &failed : nullptr, &tv);
#else
    pollfd p{};
    p.fd = s;
    p.events = forWrite ? POLLOUT : POLLIN;
    const int r = poll(&p, 1, static_cast<int>(left));
#endif
    if (r > 0) return true;
    if (r == 0) return false;
    const int err = LastSocketError();
    if (!Interrupted(err)) throw HttpError("waiting for the network failed: " + ErrorText(err));
    if (left == 0) return false;
  }
}

struct AddrInfoFree {
  void operator()(addrinfo* a) const { freeaddrinfo(a); }
};

// One address to connect to, as the resolver gave it.
struct Candidate {
  int family = 0, socktype = 0, protocol = 0;
  sockaddr_storage address{};
  socklen_t length = 0;
};

// Appends what getaddrinfo gives for host and port; false when it gives nothing.
bool AddAddresses(const std::string& host, std::uint16_t port, int flags, std::vector<Candidate>* out) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = flags;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return false;
  const std::unique_ptr<addrinfo, AddrInfoFree> list(found);
  for (const addrinfo* a = list.get(); a; a = a->ai_next) {
    if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    Candidate c;
    c.family = a->ai_family;
    c.socktype = a->ai_socktype;
    c.protocol = a->ai_protocol;
    std::memcpy(&c.address, a->ai_addr, a->ai_addrlen);
    c.length = static_cast<socklen_t>(a->ai_addrlen);
    out->push_back(c);
  }
  return true;
}

std::vector<Candidate> Resolve(const HttpUrl& url, const HttpResolver& resolve) {
  std::vector<Candidate> candidates;
  if (!resolve) {
    if (!AddAddresses(url.host, url.port, 0, &candidates)) throw HttpError("host not found: " + url.host);
  } else {
    for (const HttpEndpoint& e : resolve(url.host, url.port))
      if (!AddAddresses(e.address, e.port, AI_NUMERICHOST, &candidates))
        throw HttpError("not a numeric address: " + e.address);
  }
  if (candidates.empty()) throw HttpError("host not found: " + url.host);
  return candidates;
}

milliseconds TimeLeft(Clock::time_point end) {
  return std::chrono::duration_cast<milliseconds>(end - Clock::now());
}

std::string Overdue(const HttpLimits& limits) { return "the request took longer than " + DurationText(limits.total); }

// What the look-up's thread and the request share; the last of them to let go frees it.
struct LookUp {
  HttpUrl url;
  HttpResolver resolve;
  std::vector<Candidate> found;
  std::string error;  // why nothing was found, when so
  Completion done;
};

// The look-up's thread; `p` is its share of the look-up (a std::shared_ptr<LookUp>).
void RunLookUp(void* p) {
  const std::unique_ptr<std::shared_ptr<LookUp>> share(static_cast<std::shared_ptr<LookUp>*>(p));
  LookUp& lookUp = **share;
  try {
    lookUp.found = Resolve(lookUp.url, lookUp.resolve);
  } catch (const std::exception& e) {  // what Resolve and a resolver throw
    lookUp.error = e.what();
  }
  lookUp.done.Set();
}

// Looks the host up on a thread of its own and waits for it until the end of the whole request:
// a resolver that does not answer cannot hold the request past its deadline. When the deadline
// comes first the look-up is left to end by itself.
std::vector<Candidate> LookUpWithin(const HttpUrl& url, const HttpResolver& resolve, const HttpLimits& limits,
                                    Clock::time_point end) {
  auto threadsShare = std::make_unique<std::shared_ptr<LookUp>>(std::make_shared<LookUp>());
  const std::shared_ptr<LookUp> share = *threadsShare;
  LookUp& lookUp = *share;
  lookUp.url = url;
  lookUp.resolve = resolve;
  if (!lookUp.done.Usable()) throw HttpError("the host could not be looked up");
  try {
    StartDetached(RunLookUp, threadsShare.get());
  } catch (const std::exception& e) {  // no thread
    throw HttpError(e.what());
  }
  threadsShare.release();  // the thread's now
  if (!lookUp.done.WaitFor(TimeLeft(end))) throw HttpError(Overdue(limits) + " (looking up the host)");
  if (!lookUp.error.empty()) throw HttpError(lookUp.error);
  return std::move(lookUp.found);
}

// Tries the addresses in turn until one accepts. Each gets an equal part of the connect time that
// is left, so one that never answers does not use up the time of the others.
Socket Connect(const HttpUrl& url, const std::vector<Candidate>& candidates, milliseconds limit,
               Clock::time_point end) {
  const std::string where = " (" + url.host + ":" + std::to_string(url.port) + ")";
  std::string lastError = "connection failed";
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const milliseconds left = TimeLeft(end);
    if (left.count() <= 0) {
      lastError = "connection timed out: no answer within " + DurationText(limit);
      break;
    }
    const milliseconds share = left / static_cast<long long>(candidates.size() - i);
    const Candidate& a = candidates[i];
    Socket s(socket(a.family, a.socktype, a.protocol));
    if (!s.valid() || !SetNonBlocking(s.get())) {
      lastError = ErrorText(LastSocketError());
      continue;
    }
#ifndef _WIN32
    fcntl(s.get(), F_SETFD, FD_CLOEXEC);
#endif
    if (connect(s.get(), reinterpret_cast<const sockaddr*>(&a.address), a.length) == 0) return s;
    const int err = LastSocketError();
    if (!ConnectPending(err)) {
      lastError = ErrorText(err);
      continue;
    }
    if (!WaitFor(s.get(), true, share)) {
      lastError = "connection timed out: no answer within " + DurationText(limit);
      continue;
    }
    int soError = 0;
    socklen_t len = sizeof soError;
    if (getsockopt(s.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &len) != 0)
      soError = LastSocketError();
    if (soError == 0) return s;
    lastError = ErrorText(soError);
  }
  throw HttpError(lastError + where);
}

// Waits for the socket as WaitFor does, for at most the silence limit and never past the end of
// the whole request; says which of the two ran out.
void WaitOrThrow(SocketHandle s, bool forWrite, const HttpLimits& limits, Clock::time_point end) {
  const milliseconds left = TimeLeft(end);
  const bool endFirst = left < limits.receive;
  if (left.count() > 0 && WaitFor(s, forWrite, endFirst ? left : limits.receive)) return;
  if (endFirst) throw HttpError(Overdue(limits));
  throw HttpError(std::string(forWrite ? "sending the request timed out after "
                                       : "receive timed out: the server sent nothing for ") +
                  DurationText(limits.receive));
}

void SendAll(SocketHandle s, const std::string& data, const HttpLimits& limits, Clock::time_point end) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const auto n = send(s, data.data() + sent, static_cast<int>(data.size() - sent), kSendFlags);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    const int err = LastSocketError();
    if (Interrupted(err)) continue;
    if (!WouldBlock(err)) throw HttpError("sending the request failed: " + ErrorText(err));
    WaitOrThrow(s, true, limits, end);
  }
}

std::string Receive(SocketHandle s, const HttpLimits& limits, Clock::time_point end) {
  HttpReplyParser parser(kHttpMaxBodyBytes, limits.replyBytes);
  char buffer[16384];
  while (!parser.decided()) {
    // Checked before every read: a server that trickles its reply always has a byte ready.
    if (TimeLeft(end).count() <= 0) throw HttpError(Overdue(limits));
    WaitOrThrow(s, false, limits, end);
    const auto n = recv(s, buffer, static_cast<int>(sizeof buffer), 0);
    if (n > 0) {
      parser.Feed(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      parser.Finish();
    } else {
      const int err = LastSocketError();
      if (Interrupted(err) || WouldBlock(err)) continue;
      throw HttpError(ErrorText(err));
    }
  }
  if (parser.state() != HttpReplyParser::State::Succeeded) throw HttpError(parser.error());
  return parser.body();
}

}  // namespace

std::string HttpGet(const std::string& url, const HttpLimits& limits, const HttpResolver& resolve) {
  const Clock::time_point end = Clock::now() + limits.total;
  const HttpUrl parsed = ParseHttpUrl(url);
  EnsureSocketsStarted();
  const std::vector<Candidate> candidates = LookUpWithin(parsed, resolve, limits, end);
  const Socket s = Connect(parsed, candidates, limits.connect, std::min(Clock::now() + limits.connect, end));
  SendAll(s.get(), BuildGetRequest(parsed), limits, end);
  return Receive(s.get(), limits, end);
}

}  // namespace online
