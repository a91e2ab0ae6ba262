// The one-letter escapes of JSON strings, shared by the input reader and the
// tools' plan reader: the character a letter after a backslash stands for.
#pragma once

#include <optional>

inline std::optional<char> short_escape(char letter) {
  switch (letter) {
    case '"': return '"';
    case '\\': return '\\';
    case '/': return '/';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return std::nullopt;
  }
}
