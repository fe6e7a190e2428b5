#include "online/Http.h"

#include <algorithm>
#include <cstring>

namespace online {

namespace {

// Longest chunk-size line (with extensions) or chunk-closing line accepted.
constexpr std::size_t kMaxChunkLineBytes = 4096;
// Longest piece of the reply quoted in a message.
constexpr std::size_t kMaxQuoted = 200;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ToLower(std::string s) {
  for (char& c : s) c = Lower(c);
  return s;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string TrimBlanks(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A copy fit for an English message: printable ASCII kept, other bytes '?', length capped.
std::string Printable(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (out.size() >= kMaxQuoted) {
      out += "...";
      break;
    }
    const unsigned char u = static_cast<unsigned char>(c);
    out += (u >= 0x20 && u < 0x7F) ? c : '?';
  }
  return out;
}

// Whether a host may hold c: letters, digits, '-', '.' and '_' in a name; hexadecimal digits,
// ':' and '.' in an IPv6 address.
bool IsHostCharacter(char c, bool ipv6) {
  if (IsDigit(c) || c == '.') return true;
  if (ipv6) return HexValue(c) >= 0 || c == ':';
  const char l = Lower(c);
  return (l >= 'a' && l <= 'z') || c == '-' || c == '_';
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Address and request

HttpUrl ParseHttpUrl(const std::string& url) {
  static const char kScheme[] = "http://";
  const std::size_t schemeLen = sizeof(kScheme) - 1;
  if (url.size() < schemeLen || ToLower(url.substr(0, schemeLen)) != kScheme)
    throw HttpError("not an http:// address: \"" + Printable(url) + "\"");
  for (char c : url) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F)
      throw HttpError("invalid character in address \"" + Printable(url) + "\"");
  }
  const std::string rest = url.substr(schemeLen);
  const std::size_t authorityEnd = rest.find_first_of("/?#");
  const std::string authority = rest.substr(0, authorityEnd);
  HttpUrl out;
  if (authorityEnd != std::string::npos) out.target = rest.substr(authorityEnd);
  const std::size_t fragment = out.target.find('#');
  if (fragment != std::string::npos) out.target.erase(fragment);
  if (out.target.empty() || out.target[0] != '/') out.target.insert(0, "/");

  if (authority.find('@') != std::string::npos)
    throw HttpError("user information in an address is not supported: \"" + Printable(url) + "\"");
  std::string portText;
  bool hasPort = false;
  const bool ipv6 = !authority.empty() && authority[0] == '[';
  if (ipv6) {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) throw HttpError("invalid host in address \"" + Printable(url) + "\"");
    out.host = authority.substr(1, close - 1);
    const std::string after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') throw HttpError("invalid host in address \"" + Printable(url) + "\"");
      hasPort = true;
      portText = after.substr(1);
    }
  } else {
    const std::size_t colon = authority.find(':');
    out.host = authority.substr(0, colon);
    if (colon != std::string::npos) {
      hasPort = true;
      portText = authority.substr(colon + 1);
    }
  }
  if (out.host.empty()) throw HttpError("address without a host: \"" + Printable(url) + "\"");
  if (ipv6 && out.host.find(':') == std::string::npos)
    throw HttpError("invalid host in address \"" + Printable(url) + "\"");
  for (char c : out.host)
    if (!IsHostCharacter(c, ipv6))
      throw HttpError("a character no host name has in the host of address \"" + Printable(url) + "\"");
  if (hasPort) {
    unsigned long port = 0;
    bool ok = portText.size() <= 5;
    for (char c : portText) {
      if (!IsDigit(c)) ok = false;
      if (ok) port = port * 10 + static_cast<unsigned long>(c - '0');
    }
    if (!ok || port == 0 || port > 65535)
      throw HttpError("invalid port in address \"" + Printable(url) + "\"");
    out.port = static_cast<std::uint16_t>(port);
  }
  return out;
}

std::string BuildGetRequest(const HttpUrl& url) {
  std::string host = url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
  if (url.port != 80) host += ":" + std::to_string(url.port);
  return "GET " + url.target + " HTTP/1.1\r\n"
         "Content-Type: text/html\r\n"
         "Host: " + host + "\r\n"
         "Accept: text/html, */*\r\n"
         "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
         "\r\n";
}

// ---------------------------------------------------------------------------------------------
// Reply parser

HttpReplyParser::HttpReplyParser(std::size_t maxBody, std::size_t maxReply) : maxBody_(maxBody), maxReply_(maxReply) {}

void HttpReplyParser::Fail(const std::string& message) {
  state_ = State::Failed;
  error_ = message;
  body_.clear();
}

void HttpReplyParser::Succeed() { state_ = State::Succeeded; }

HttpReplyParser::State HttpReplyParser::Feed(const char* data, std::size_t size) {
  if (decided()) return state_;
  const std::size_t allowed = std::min(size, maxReply_ - replyBytes_);
  replyBytes_ += allowed;
  Consume(data, allowed);
  if (!decided() && allowed < size) Fail("reply larger than " + std::to_string(maxReply_) + " bytes");
  return state_;
}

void HttpReplyParser::Consume(const char* data, std::size_t size) {
  std::size_t i = 0;
  while (i < size && state_ == State::Incomplete) {
    const char* p = data + i;
    const std::size_t n = size - i;
    switch (phase_) {
      case Phase::Body:
      case Phase::ChunkData: {
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, n));
        body_.append(p, take);
        i += take;
        remaining_ -= take;
        if (remaining_ == 0) {
          if (phase_ == Phase::Body)
            Succeed();
          else
            phase_ = Phase::ChunkEnd;
        }
        break;
      }
      case Phase::CloseBody:
        if (n > maxBody_ - body_.size()) {
          Fail("reply body larger than " + std::to_string(maxBody_) + " bytes");
          break;
        }
        body_.append(p, n);
        i += n;
        break;
      default: {  // line-oriented phases
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', n));
        const std::size_t take = nl ? static_cast<std::size_t>(nl - p) + 1 : n;
        const bool header = phase_ == Phase::StatusLine || phase_ == Phase::InterimHeaders ||
                            phase_ == Phase::Headers;
        if (phase_ == Phase::StatusLine && line_.size() < 5) {
          // Decide as early as the first bytes show that this is no HTTP reply at all.
          const std::string head = line_ + std::string(p, std::min<std::size_t>(take, 5 - line_.size()));
          if (std::memcmp(head.data(), "HTTP/", head.size()) != 0) {
            Fail("not an HTTP reply");
            break;
          }
        }
        if (header) {
          headerBytes_ += take;
          if (headerBytes_ > kHttpMaxHeaderBytes) {
            Fail("reply header larger than " + std::to_string(kHttpMaxHeaderBytes) + " bytes");
            break;
          }
        } else if (line_.size() + take > kMaxChunkLineBytes) {
          Fail("malformed chunked reply body");
          break;
        }
        line_.append(p, take);
        i += take;
        if (!nl) break;
        line_.pop_back();
        if (!line_.empty() && line_.back() == '\r') line_.pop_back();
        std::string line;
        line.swap(line_);
        OnLine(line);
        break;
      }
    }
  }
}

HttpReplyParser::State HttpReplyParser::Finish() {
  if (decided()) return state_;
  switch (phase_) {
    case Phase::CloseBody:
      Succeed();
      break;
    case Phase::StatusLine:
      if (headerBytes_ == 0 && line_.empty()) {
        Fail("connection closed without a reply");
        break;
      }
      [[fallthrough]];
    case Phase::InterimHeaders:
    case Phase::Headers:
      Fail("connection closed before the end of the reply header");
      break;
    case Phase::Body:
      Fail("connection closed before the end of the reply body (" + std::to_string(body_.size()) +
           " of " + std::to_string(contentLength_) + " bytes)");
      break;
    case Phase::ChunkSize:
    case Phase::ChunkData:
    case Phase::ChunkEnd:
      Fail("connection closed in the middle of a chunked reply body");
      break;
  }
  return state_;
}

void HttpReplyParser::OnLine(const std::string& line) {
  switch (phase_) {
    case Phase::StatusLine:
      OnStatusLine(line);
      break;
    case Phase::InterimHeaders:  // the header of a "100 Continue" is passed over
      if (line.empty()) phase_ = Phase::StatusLine;
      break;
    case Phase::Headers:
      OnHeaderLine(line);
      break;
    case Phase::ChunkSize:
      OnChunkSizeLine(line);
      break;
    case Phase::ChunkEnd:
      if (!line.empty())
        Fail("malformed chunked reply body");
      else
        phase_ = Phase::ChunkSize;
      break;
    default:
      break;
  }
}

void HttpReplyParser::OnStatusLine(const std::string& line) {
  if (line.compare(0, 5, "HTTP/") != 0) {
    Fail("not an HTTP reply");
    return;
  }
  statusLine_ = Printable(line);
  std::size_t pos = line.find(' ');
  if (pos == std::string::npos) {
    Fail("malformed status line \"" + statusLine_ + "\"");
    return;
  }
  while (pos < line.size() && line[pos] == ' ') ++pos;
  std::size_t end = line.find(' ', pos);
  if (end == std::string::npos) end = line.size();
  const std::string code = line.substr(pos, end - pos);
  if (code.size() != 3 || !std::all_of(code.begin(), code.end(), IsDigit)) {
    Fail("malformed status line \"" + statusLine_ + "\"");
    return;
  }
  status_ = std::stoi(code);
  if (status_ == 100) {
    phase_ = Phase::InterimHeaders;
  } else if (status_ >= 200 && status_ <= 299) {
    phase_ = Phase::Headers;
  } else if (status_ >= 300 && status_ <= 399 && status_ != 304) {
    Fail(statusLine_ + " (redirects are not followed)");
  } else {
    Fail(statusLine_);
  }
}

void HttpReplyParser::OnHeaderLine(const std::string& line) {
  if (line.empty()) {
    if (hasPending_) OnHeader(pendingName_, pendingValue_);
    hasPending_ = false;
    OnHeadersEnd();
    return;
  }
  if (IsBlank(line[0])) {  // obsolete line folding: continues the previous header
    if (!hasPending_) {
      Fail("malformed reply header");
      return;
    }
    pendingValue_ += " " + TrimBlanks(line);
    return;
  }
  if (hasPending_) OnHeader(pendingName_, pendingValue_);
  const std::size_t colon = line.find(':');
  const std::string name = colon == std::string::npos ? std::string() : TrimBlanks(line.substr(0, colon));
  if (name.empty()) {
    Fail("malformed reply header");
    return;
  }
  hasPending_ = true;
  pendingName_ = ToLower(name);
  pendingValue_ = TrimBlanks(line.substr(colon + 1));
}

void HttpReplyParser::OnHeader(const std::string& lowerName, const std::string& value) {
  if (lowerName == "location") {
    hasLocation_ = true;
  } else if (lowerName == "content-length") {
    std::uint64_t n = 0;
    bool ok = !value.empty() && value.size() <= 18;  // 18 digits cannot overflow
    for (char c : value) {
      if (!IsDigit(c)) ok = false;
      if (ok) n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (!ok || (hasContentLength_ && n != contentLength_)) badContentLength_ = true;
    hasContentLength_ = true;
    contentLength_ = n;
  } else if (lowerName == "transfer-encoding") {
    std::size_t start = 0;
    while (start <= value.size()) {
      std::size_t comma = value.find(',', start);
      if (comma == std::string::npos) comma = value.size();
      const std::string coding = ToLower(TrimBlanks(value.substr(start, comma - start)));
      if (!coding.empty()) {
        if (chunked_) badTransferCoding_ = true;  // chunked must be the last coding
        if (coding == "chunked")
          chunked_ = true;
        else if (coding != "identity")
          badTransferCoding_ = true;
      }
      start = comma + 1;
    }
  }
}

void HttpReplyParser::OnHeadersEnd() {
  if (hasLocation_) {
    Fail(statusLine_ + " with a Location header (redirects are not followed)");
  } else if (status_ == 204) {
    Succeed();
  } else if (badTransferCoding_) {
    Fail("unsupported transfer coding in reply");
  } else if (chunked_) {
    phase_ = Phase::ChunkSize;
  } else if (badContentLength_) {
    Fail("invalid Content-Length in reply");
  } else if (hasContentLength_) {
    if (contentLength_ > maxBody_) {
      Fail("reply body larger than " + std::to_string(maxBody_) + " bytes");
    } else if (contentLength_ == 0) {
      Succeed();
    } else {
      remaining_ = contentLength_;
      phase_ = Phase::Body;
    }
  } else {
    phase_ = Phase::CloseBody;
  }
}

void HttpReplyParser::OnChunkSizeLine(const std::string& line) {
  std::size_t pos = 0;
  std::uint64_t size = 0;
  bool tooLarge = false;
  while (pos < line.size() && HexValue(line[pos]) >= 0) {
    if (!tooLarge) {
      size = size * 16 + static_cast<std::uint64_t>(HexValue(line[pos]));
      if (size > maxBody_) tooLarge = true;
    }
    ++pos;
  }
  std::size_t rest = pos;
  while (rest < line.size() && IsBlank(line[rest])) ++rest;
  if (pos == 0 || (rest < line.size() && line[rest] != ';')) {
    Fail("malformed chunked reply body");
    return;
  }
  if (!tooLarge && size == 0) {  // last chunk: trailers, if any, are not needed
    Succeed();
    return;
  }
  if (tooLarge || size > maxBody_ - body_.size()) {
    Fail("reply body larger than " + std::to_string(maxBody_) + " bytes");
    return;
  }
  remaining_ = size;
  phase_ = Phase::ChunkData;
}

}  // namespace online
