// libFuzzer harness for online::HttpReplyParser: the input is the raw byte stream of a reply.
// Besides crashes and sanitizer reports it checks that the outcome is decided after Finish(),
// that a body never exceeds the limit, and that feeding the bytes all at once or one by one
// gives the same outcome, body and message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "online/Http.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

online::HttpReplyParser ParseWhole(const char* data, std::size_t size, std::size_t maxBody) {
  online::HttpReplyParser p(maxBody);
  p.Feed(data, size);
  p.Finish();
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const char* data = reinterpret_cast<const char*>(bytes);
  for (std::size_t maxBody : {online::kHttpMaxBodyBytes, std::size_t{16}}) {
    online::HttpReplyParser whole = ParseWhole(data, size, maxBody);
    Check(whole.decided());
    Check(whole.body().size() <= maxBody);
    Check((whole.state() == online::HttpReplyParser::State::Failed) == !whole.error().empty());

    online::HttpReplyParser split(maxBody);
    for (std::size_t i = 0; i < size && !split.decided(); ++i) split.Feed(data + i, 1);
    split.Finish();
    Check(split.state() == whole.state());
    Check(split.body() == whole.body());
    Check(split.error() == whole.error());
  }
  return 0;
}
