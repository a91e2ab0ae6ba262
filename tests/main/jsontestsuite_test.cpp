// The public JSON parsing corpus through the whole run: every text embedded
// as the value of an unknown member must be skipped when it is valid JSON
// (y_), rejected with a diagnostic when it is not (n_), and never crash the
// run when its validity is implementation-defined (i_).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "main/run.h"

namespace fs = std::filesystem;

namespace {

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> corpus_files() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(PUSHPLAN_SHARED_DIR) / "jsontestsuite" / "test_parsing"))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(JsonTestSuite, EmbeddedTextsAreAcceptedOrRejectedByTheirPrefix) {
  const std::vector<fs::path> files = corpus_files();
  ASSERT_FALSE(files.empty());
  for (const fs::path& path : files) {
    const std::string name = path.filename().string();
    const std::string document = R"({"grid":[],"tasks":[],"x":)" + file_bytes(path) + "}";
    const auto outcome = run_document(document);
    if (name.starts_with("y_")) {
      const auto* output = std::get_if<std::string>(&outcome);
      EXPECT_TRUE(output != nullptr && *output == R"({"results":{}})")
          << name << ": " << (output ? *output : std::get<RunFailure>(outcome).description);
    } else if (name.starts_with("n_")) {
      const auto* failure = std::get_if<RunFailure>(&outcome);
      EXPECT_TRUE(failure != nullptr && !failure->description.empty()) << name << " was accepted";
    }
  }
}

}  // namespace
