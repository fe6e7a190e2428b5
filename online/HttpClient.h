// Blocking HTTP GET over a direct TCP connection (no proxy, no redirects), for worker threads.
#pragma once
#include <chrono>
#include <string>

#include "online/Http.h"

namespace online {

// Time limits of one request: for connecting, and for silence while waiting for reply bytes.
struct HttpLimits {
  std::chrono::milliseconds connect{15000};
  std::chrono::milliseconds receive{30000};
};

// GETs an http:// url and returns the raw body of a 2xx reply; throws HttpError on any failure.
std::string HttpGet(const std::string& url, const HttpLimits& limits = HttpLimits());

}  // namespace online
