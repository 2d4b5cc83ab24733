// The one JSON text layer every stored record goes through: parsing with the house
// rules on duplicate keys, nesting and UTF-8, and the canonical writer (declared key
// order, shortest round-trip numbers, non-finite as null). Light to include: the
// value type is only forward-declared; record forms live in json_form.hpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "zorl/core/error.hpp"

namespace zorl::core::json {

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

// How a number that is not finite is written.
enum class NonFinite {
  Null,  // null: the JSON form of "no number", for records that are only looked at
  Zero,  // 0.0: for files the person keeps, since no number field reads null back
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

// Writes JSON text straight from calls, with no value built in between; the output is
// byte for byte what `write` gives for the value those calls describe. Inside an
// object every value is preceded by `key`. The caller keeps begin and end balanced.
class Writer {
 public:
  explicit Writer(std::string& out, Layout layout = Layout::Pretty, NonFinite non_finite = NonFinite::Null);

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view name);

  void null();
  void boolean(bool v);
  void integer(std::int64_t v);
  void unsigned_integer(std::uint64_t v);
  void number(double v);
  void string(std::string_view text);
  // A whole parsed or built value, in the same form.
  void value(const Value& v);

  // The deepest nesting written so far: the parser refuses text nested deeper than `max_depth`.
  std::size_t deepest() const { return deepest_; }

 private:
  void open(char bracket);
  void close(char bracket);
  // Separator and indentation before an array element or a key.
  void next_item();
  void before_value() {
    if (after_key_) {
      after_key_ = false;
    } else if (!open_.empty()) {
      next_item();
    }
  }

  std::string& out_;
  bool pretty_;
  bool zero_non_finite_;
  bool after_key_ = false;
  std::size_t deepest_ = 0;
  std::vector<bool> open_;  // per open container: whether it has an item yet
};

// Appends the shortest round-trip form of a double ("100.0", "0.1", "1e-7", "null").
void write_number(std::string& out, double value);

// Appends a JSON string literal with quotes and escapes.
void write_string(std::string& out, std::string_view text);

}  // namespace zorl::core::json
