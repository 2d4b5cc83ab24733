// The one JSON text layer every stored record goes through: parsing with the house
// rules on duplicate keys, nesting and UTF-8, and the canonical writer (declared key
// order, shortest round-trip numbers, non-finite as null). Light to include: the
// value type is only forward-declared; record forms live in json_form.hpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "zorl/product/error.hpp"

namespace zorl::product::json {

// Objects keep their keys in the order they were written or read.
using Value = nlohmann::ordered_json;

enum class Layout {
  Pretty,   // two-space indentation, no final line break
  Compact,  // no whitespace at all
};

// What a key given twice in one object means while parsing.
enum class Duplicates {
  Reject,    // an error naming the key: reading a record straight from text
  KeepLast,  // the last occurrence wins: reading a parsed document such as a design file
};

// Deeper nesting than this is refused before any value is built.
inline constexpr std::size_t max_depth = 128;

// Parses JSON text. Fails with one sentence for text that is not UTF-8, is nested
// deeper than `max_depth`, is not JSON, or repeats a key under `Duplicates::Reject`.
Result<Value> parse(std::string_view text, Duplicates duplicates = Duplicates::Reject);

// Writes a value in the canonical form: keys in their stored order, numbers in the
// shortest form that reads back exactly (a float always with "." or an exponent),
// non-finite numbers as null, text that is not UTF-8 repaired with U+FFFD.
std::string write(const Value& value, Layout layout = Layout::Pretty);

// Appends the shortest round-trip form of a double ("100.0", "0.1", "1e-7", "null").
void write_number(std::string& out, double value);

// Appends a JSON string literal with quotes and escapes.
void write_string(std::string& out, std::string_view text);

}  // namespace zorl::product::json
