// Portable HTTP/1.1 pieces (no sockets): address parsing, the GET request bytes, the reply parser.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/Exception.h"

namespace online {

// Any failure of an HTTP exchange: bad address, network error, unwanted or malformed reply.
class HttpError : public ui::Exception {
 public:
  explicit HttpError(const std::string& message) : ui::Exception(message) {}
};

// Largest reply body accepted (after undoing chunked transfer coding), in bytes.
constexpr std::size_t kHttpMaxBodyBytes = 65536;
// Largest reply header section accepted (status lines and header lines together), in bytes.
constexpr std::size_t kHttpMaxHeaderBytes = 65536;
// Most bytes read of one reply altogether: status lines, headers, chunk-size lines with their
// extensions, chunk ends and body.
constexpr std::size_t kHttpMaxReplyBytes = 262144;

// An http:// address split into its parts; target is the path and query ("/" when empty).
struct HttpUrl {
  std::string host;
  std::uint16_t port = 80;
  std::string target;
};

// Splits an http:// address: the scheme in any case; no blanks or control characters; no user
// information; a host name of letters, digits, '-', '.' and '_', or an IPv6 address in brackets;
// after a ':' a port from 1 to 65535; then path and query (a fragment is dropped). Throws
// HttpError for any other scheme or a malformed address. cmake/WebAddress.cmake checks the
// built-in web address by the same rules (tests/web_addresses.txt holds cases for both).
HttpUrl ParseHttpUrl(const std::string& url);

// The exact bytes of the GET request sent for url.
std::string BuildGetRequest(const HttpUrl& url);

// Incremental reply parser: feed received bytes, then Finish() at end of connection.
class HttpReplyParser {
 public:
  enum class State { Incomplete, Succeeded, Failed };

  // maxBody: largest body accepted; maxReply: most bytes of the whole reply read before it is
  // decided (tests and the fuzzer use small ones).
  explicit HttpReplyParser(std::size_t maxBody = kHttpMaxBodyBytes, std::size_t maxReply = kHttpMaxReplyBytes);

  // Consumes received bytes; bytes after a decision are ignored. A reply still undecided after
  // maxReply bytes fails. Returns the state.
  State Feed(const char* data, std::size_t size);
  // The connection ended: decides whatever is still undecided. Returns the state.
  State Finish();

  State state() const { return state_; }
  bool decided() const { return state_ != State::Incomplete; }
  // The raw body bytes (meaningful once Succeeded).
  const std::string& body() const { return body_; }
  // English reason of a failure, e.g. "HTTP/1.1 404 Not Found" (empty unless Failed).
  const std::string& error() const { return error_; }
  // Status code of the last status line read (0 before one was read).
  int status() const { return status_; }

 private:
  enum class Phase { StatusLine, InterimHeaders, Headers, Body, CloseBody, ChunkSize, ChunkData, ChunkEnd };

  void Fail(const std::string& message);
  void Succeed();
  void Consume(const char* data, std::size_t size);
  void OnLine(const std::string& line);
  void OnStatusLine(const std::string& line);
  void OnHeaderLine(const std::string& line);
  void OnHeader(const std::string& lowerName, const std::string& value);
  void OnHeadersEnd();
  void OnChunkSizeLine(const std::string& line);

  std::size_t maxBody_;
  std::size_t maxReply_;
  std::size_t replyBytes_ = 0;  // bytes fed before the decision
  State state_ = State::Incomplete;
  Phase phase_ = Phase::StatusLine;
  std::string line_;            // the line being gathered (line-oriented phases)
  std::size_t headerBytes_ = 0; // bytes of status and header lines so far
  int status_ = 0;
  std::string statusLine_;      // printable copy for messages
  bool hasLocation_ = false;
  bool chunked_ = false;
  bool badTransferCoding_ = false;
  bool hasContentLength_ = false;
  bool badContentLength_ = false;
  std::uint64_t contentLength_ = 0;
  bool hasPending_ = false;      // a header line waiting for possible folded continuations
  std::string pendingName_;     // its name, lower case
  std::string pendingValue_;
  std::uint64_t remaining_ = 0; // body bytes still expected (Body, ChunkData)
  std::string body_;
  std::string error_;
};

}  // namespace online
