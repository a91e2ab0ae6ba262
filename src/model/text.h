// Joining text pieces into one string. GCC 12 misreports `"literal" +
// std::string&&` under -Wrestrict, so text that starts with a literal is built
// with cat() instead of operator+.
#pragma once

#include <string>
#include <string_view>

template <typename... Pieces>
std::string cat(const Pieces&... pieces) {
  std::string text;
  ((text += std::string_view(pieces)), ...);
  return text;
}
