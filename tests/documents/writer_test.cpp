/*
 * Compares the writer's whole output with literal JSON, so a stray space, a reordered key or a
 * different escape fails the case.
 */
#include <gtest/gtest.h>

#include "documents/output.h"

namespace {

struct WriterCase {
  const char* name;
  Output output;
  std::string expected;
};

TEST(Writer, WritesCompactBytesInHeldOrder) {
  // A missing plan gives null, an empty one gives {}. The lowest 32-bit value is spelled
  // -2147483647 - 1 because 2147483648 does not fit an int. In the ten-byte key, 0x01 is escaped
  // but 0x7f stays raw.
  const WriterCase cases[] = {
      {"no plan", Output{std::nullopt}, R"({"results":null})"},
      {"no robots", Output{std::vector<ResultEntry>{}}, R"({"results":{}})"},
      {"push and idle robot",
       Output{std::vector<ResultEntry>{{"0", {{CellPair{1, 0}, CellPair{1, 1}}, {CellPair{1, 1}, CellPair{1, 2}}}},
                                       {"1", {{CellPair{0, 0}, CellPair{0, 0}}}}}},
       R"({"results":{"0":[[[1,0],[1,1]],[[1,1],[1,2]]],"1":[[[0,0],[0,0]]]}})"},
      {"extreme numbers",
       Output{std::vector<ResultEntry>{{"10", {{CellPair{-1, 0}, CellPair{-2147483647 - 1, 2147483647}}}}}},
       R"({"results":{"10":[[[-1,0],[-2147483648,2147483647]]]}})"},
      {"keys are escaped as JSON strings",
       Output{std::vector<ResultEntry>{{std::string("a\"\\\b\t\n\f\r\x01\x7f", 10), {}}}},
       "{\"results\":{\"a\\\"\\\\\\b\\t\\n\\f\\r\\u0001\x7f\":[]}}"},
  };
  for (const auto& c : cases) EXPECT_EQ(write_output(c.output), c.expected) << c.name;
}

}  // namespace
