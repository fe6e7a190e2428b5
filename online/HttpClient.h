// Blocking HTTP GET over a direct TCP connection (no proxy, no redirects), for worker threads.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "online/Http.h"

namespace online {

// Bounds of one request.
struct HttpLimits {
  // For connecting, shared out among the host's addresses: each address tried gets an equal part
  // of what is left, so an address that never answers leaves time for the next ones.
  std::chrono::milliseconds connect{15000};
  // For silence while waiting to send or for reply bytes.
  std::chrono::milliseconds receive{30000};
  // For the whole request, from looking up the host to the end of the reply. The look-up runs on
  // a thread of its own, which the request waits for only until this deadline.
  std::chrono::milliseconds total{60000};
  // Most bytes read of the reply (status lines, headers, chunk lines, body).
  std::size_t replyBytes = kHttpMaxReplyBytes;
};

// A numeric IPv4 or IPv6 address and a port to connect to.
struct HttpEndpoint {
  std::string address;
  std::uint16_t port = 0;
};
// Gives the addresses to try for a host and port, in order (the system's resolver when none).
// It runs on the look-up's own thread, which a request that reaches its deadline leaves to end by
// itself: it must own what it uses rather than refer to the caller's. What it throws (a
// std::exception) ends the request with its text.
using HttpResolver = std::function<std::vector<HttpEndpoint>(const std::string& host, std::uint16_t port)>;

// GETs an http:// url and returns the raw body of a 2xx reply; throws HttpError on any failure.
std::string HttpGet(const std::string& url, const HttpLimits& limits = HttpLimits(),
                    const HttpResolver& resolve = nullptr);

}  // namespace online
