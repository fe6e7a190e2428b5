// Replays the committed fuzzing corpus (fuzz/corpus) through the reply parser: no crash, and
// every complete input ends decided, with the same outcome whether fed at once or byte by byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "online/Http.h"

namespace {

namespace fs = std::filesystem;
using online::HttpReplyParser;

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files;
  const fs::path dir = fs::path(VIMRA_SOURCE_DIR) / "fuzz" / "corpus";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  return files;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(HttpFuzzCorpus, EveryInputEndsDecided) {
  const std::vector<fs::path> files = CorpusFiles();
  ASSERT_GE(files.size(), 10u) << "fuzz/corpus is missing or nearly empty";
  std::size_t succeeded = 0, failed = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string input = ReadFile(file);
    for (std::size_t maxBody : {online::kHttpMaxBodyBytes, std::size_t{16}}) {
      HttpReplyParser whole(maxBody);
      whole.Feed(input.data(), input.size());
      EXPECT_NE(whole.Finish(), HttpReplyParser::State::Incomplete);
      EXPECT_LE(whole.body().size(), maxBody);
      EXPECT_EQ(whole.state() == HttpReplyParser::State::Failed, !whole.error().empty());

      HttpReplyParser split(maxBody);
      for (std::size_t i = 0; i < input.size() && !split.decided(); ++i) split.Feed(&input[i], 1);
      split.Finish();
      EXPECT_EQ(split.state(), whole.state());
      EXPECT_EQ(split.body(), whole.body());
      EXPECT_EQ(split.error(), whole.error());
      if (maxBody == online::kHttpMaxBodyBytes)
        (whole.state() == HttpReplyParser::State::Succeeded ? succeeded : failed)++;
    }
  }
  // The seeds cover both outcomes.
  EXPECT_GT(succeeded, 0u);
  EXPECT_GT(failed, 0u);
}

TEST(HttpFuzzCorpus, SeedsDecideAsDocumented) {
  const fs::path dir = fs::path(VIMRA_SOURCE_DIR) / "fuzz" / "corpus";
  struct Seed {
    const char* file;
    HttpReplyParser::State state;
  };
  for (const Seed& s : {Seed{"content-length", HttpReplyParser::State::Succeeded},
                        Seed{"chunked", HttpReplyParser::State::Succeeded},
                        Seed{"close-delimited", HttpReplyParser::State::Succeeded},
                        Seed{"no-content", HttpReplyParser::State::Succeeded},
                        Seed{"continue-then-ok", HttpReplyParser::State::Succeeded},
                        Seed{"folded-lf-only", HttpReplyParser::State::Succeeded},
                        Seed{"redirect", HttpReplyParser::State::Failed},
                        Seed{"ok-with-location", HttpReplyParser::State::Failed},
                        Seed{"not-found", HttpReplyParser::State::Failed},
                        Seed{"oversized", HttpReplyParser::State::Failed},
                        Seed{"non-numeric-status", HttpReplyParser::State::Failed},
                        Seed{"unsupported-coding", HttpReplyParser::State::Failed}}) {
    SCOPED_TRACE(s.file);
    const std::string input = ReadFile(dir / s.file);
    ASSERT_FALSE(input.empty());
    HttpReplyParser p;
    p.Feed(input.data(), input.size());
    EXPECT_EQ(p.Finish(), s.state) << p.error();
  }
}

}  // namespace
