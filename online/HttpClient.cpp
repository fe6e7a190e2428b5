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

#include <memory>

namespace online {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// ---------------------------------------------------------------------------------------------
// The few differences between Winsock and BSD sockets

#ifdef _WIN32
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
#else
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

Socket Connect(const HttpUrl& url, milliseconds limit) {
  const std::string where = " (" + url.host + ":" + std::to_string(url.port) + ")";
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  if (getaddrinfo(url.host.c_str(), std::to_string(url.port).c_str(), &hints, &found) != 0 || !found)
    throw HttpError("host not found: " + url.host);
  const std::unique_ptr<addrinfo, AddrInfoFree> list(found);

  const Clock::time_point deadline = Clock::now() + limit;
  std::string lastError = "connection failed";
  for (const addrinfo* a = list.get(); a; a = a->ai_next) {  // the addresses in turn, one deadline
    Socket s(socket(a->ai_family, a->ai_socktype, a->ai_protocol));
    if (!s.valid() || !SetNonBlocking(s.get())) {
      lastError = ErrorText(LastSocketError());
      continue;
    }
#ifndef _WIN32
    fcntl(s.get(), F_SETFD, FD_CLOEXEC);
#endif
    if (connect(s.get(), a->ai_addr, static_cast<socklen_t>(a->ai_addrlen)) == 0) return s;
    const int err = LastSocketError();
    if (!ConnectPending(err)) {
      lastError = ErrorText(err);
      continue;
    }
    const milliseconds left =
        std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || !WaitFor(s.get(), true, left))
      throw HttpError("connection timed out: no answer within " + DurationText(limit) + where);
    int soError = 0;
    socklen_t len = sizeof soError;
    if (getsockopt(s.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &len) != 0)
      soError = LastSocketError();
    if (soError == 0) return s;
    lastError = ErrorText(soError);
  }
  throw HttpError(lastError + where);
}

void SendAll(SocketHandle s, const std::string& data, milliseconds limit) {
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
    if (!WaitFor(s, true, limit))
      throw HttpError("sending the request timed out after " + DurationText(limit));
  }
}

std::string Receive(SocketHandle s, milliseconds limit) {
  HttpReplyParser parser;
  char buffer[16384];
  while (!parser.decided()) {
    if (!WaitFor(s, false, limit))
      throw HttpError("receive timed out: the server sent nothing for " + DurationText(limit));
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

std::string HttpGet(const std::string& url, const HttpLimits& limits) {
  const HttpUrl parsed = ParseHttpUrl(url);
  EnsureSocketsStarted();
  const Socket s = Connect(parsed, limits.connect);
  SendAll(s.get(), BuildGetRequest(parsed), limits.receive);
  return Receive(s.get(), limits.receive);
}

}  // namespace online
