// The one JSON text layer every stored record goes through: parsing with the house
// rules on duplicate keys, nesting and UTF-8, and the canonical writer (declared key
// order, shortest round-trip numbers, non-finite as null). Light to include: the
// value type is only forward-declared; record forms live in json_form.hpp.
//
// Each stored root (a record that is read or written on its own) has its entry points
// below declared here and instantiated once, in the .cpp of the module that owns its
// form: the light header of that module says ZORL_JSON_DECLARE_ROOT(T) and its .cpp,
// which includes the forms, ZORL_JSON_DEFINE_ROOT(T). Callers include only the light
// header, so the form templates are compiled once per root, not once per caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

// The order in which the keys of an object are visited while reading. It decides
// which error is reported first when several keys are wrong.
enum class KeyOrder {
  AsGiven,  // as they stand in the text (records read straight from text)
  Sorted,   // ascending byte order (a parsed document, such as a design file)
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

// ---- reading ----

// What a JSON value is, as forms see it: numbers keep the kind the text gave them (a
// whole number without sign is Unsigned, with a minus sign Integer; a number with a
// fraction or an exponent, or too wide for 64 bits, is Float).
enum class ValueKind : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object, Other };

inline bool is_number(ValueKind k) { return k == ValueKind::Integer || k == ValueKind::Unsigned || k == ValueKind::Float; }

// A cursor over one JSON value that forms read from: JSON text, read straight into the
// records with no value built in between, or a value parsed before.
//
// The cursor stands at one value. A form looks at its kind, then consumes it: takes a
// scalar, enters a container and walks its items, or skips it. An item left unread is
// skipped by the next step. Keys and strings are valid until the next call.
//
// Text is read in two passes. The quick pass walks the text once in file order, a
// repeated key simply read again (the last one read is the one kept); it checks the
// text as it goes and gives up on anything irregular. Only when it gives up does the
// exact pass run: it visits keys in the order the rules ask for, knows the size of
// every container before entering it, and so reports exactly the error that reading a
// parsed value would. Both passes keep no more than the open containers in memory.
// An allocation that fails is not the text's fault and is not turned into a message:
// std::bad_alloc reaches the caller, which knows what was being read.
class Reader {
 public:
  enum class Pass { Quick, Exact };

  // Over text; `duplicates` also sets the key order (KeepLast: byte order, Reject: as given).
  Reader(std::string_view text, Duplicates duplicates, Pass pass);
  // Over a parsed value, its keys visited in `order`.
  Reader(const Value& value, KeyOrder order);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  ValueKind kind();
  // Scalars, each for the kind it names; number() takes any number.
  bool boolean();
  std::int64_t integer();
  std::uint64_t unsigned_integer();
  double number();
  std::string_view string();

  // The number of items of the array or object here (an object's keys counted once),
  // when known without reading on: always for a parsed value and in the exact pass.
  std::optional<std::size_t> size();
  // Enters the object here; each true answer of next_key stands at a member's value.
  void begin_object();
  bool next_key(std::string_view& key);
  void begin_array();
  bool next_element();
  void skip();
  // The value here, built (for forms written against a parsed value).
  Value value();

  // The value here as errors name it: string "x", number 1.5, boolean true, null, a list, an object.
  std::string describe();
  KeyOrder order() const { return order_; }

  // Where the cursor stands, as a path from the value the reader started at: keys joined
  // by dots, array positions in brackets counting from 0 ("objects[2].style"); empty at
  // the start. After a form's read fails, the place of the failure. The quick pass keeps
  // no keys, so it answers only in the exact pass and over a parsed value.
  std::string where() const;

  // After the root value has been read: whether the text was well formed to its end.
  // The quick pass answers false for anything it gave up on.
  bool finish();

 private:
  struct Frame;
  ValueKind peek();
  void give_up();
  void skip_space();
  bool enter_next(Frame& f, char close);
  bool lex_string(std::string_view& out, std::string& buf);
  ValueKind lex_number();
  bool lex_literal(std::string_view word);
  void consumed();
  void exact_scan_object();
  std::size_t exact_count_array();
  const char* raw_skip(const char* p) const;
  const Value& here() const;

  // text
  const char* text_begin_ = nullptr;
  const char* p_ = nullptr;
  const char* end_ = nullptr;
  bool text_ = false;
  bool exact_ = false;
  bool reject_ = false;
  bool failed_ = false;
  bool at_value_ = true;  // standing at a value not yet consumed
  KeyOrder order_ = KeyOrder::AsGiven;
  // the scalar lexed at p_, if any
  ValueKind token_kind_ = ValueKind::Other;
  const char* token_end_ = nullptr;
  bool token_bool_ = false;
  std::int64_t token_int_ = 0;
  std::uint64_t token_uint_ = 0;
  double token_double_ = 0;
  std::string_view token_string_;
  std::string scratch_;
  std::string key_scratch_;
  std::vector<Frame> frames_;  // reused: the first depth_ are open
  std::size_t depth_ = 0;
  // parsed value
  const Value* value_ = nullptr;
};

// The checks that parsing text makes, in the order it makes them, with no value built:
// UTF-8, nesting, syntax and number range, and under Reject repeated keys. Success means
// the text parses.
Status check_text(std::string_view text, Duplicates duplicates);

// Reads one value of type T at the cursor.
template <class T>
Status read_value(Reader& in, T& out);

// Whether the text the writer gives for v with NonFinite::Zero reads back, with the
// reader's message when it would not; checked on the value itself, with no text written.
template <class T>
Status storable(const T& v);

// Appends the shortest round-trip form of a double ("100.0", "0.1", "1e-7", "null").
void write_number(std::string& out, double value);

// Appends a JSON string literal with quotes and escapes.
void write_string(std::string& out, std::string_view text);

// ---- entry points of stored roots (defined in json_form.hpp) ----

// The record as a JSON value.
template <class T>
Value to_value(const T& v);
template <class T>
void write_value(Value& out, const T& v);

// Writes one value into a stream of writer calls, for example inside an envelope.
template <class T>
void stream_value(Writer& w, const T& v);

// The same text as write(to_value(v), layout), written straight from the record.
template <class T>
std::string to_text(const T& v, Layout layout = Layout::Pretty, NonFinite non_finite = NonFinite::Null);

// Reads from an already parsed value; by default the keys are visited in byte order.
template <class T>
Result<T> from_value(const Value& in, KeyOrder order = KeyOrder::Sorted);

// Reads straight from text: a key given twice anywhere is an error, keys are visited in file order.
template <class T>
Result<T> from_text(std::string_view text);

// Reads a whole document the way design files are read: a repeated key keeps its last
// occurrence and keys are visited in byte order.
template <class T>
Result<T> from_document(std::string_view text);

}  // namespace zorl::core::json

// The entry points of a root, declared (in the module's light header) or instantiated
// (in the one .cpp that includes its forms). At namespace scope, with T fully qualified.
#define ZORL_JSON_ROOT_ENTRY_POINTS_(prefix, ...)                                                          \
  prefix template ::zorl::core::json::Value zorl::core::json::to_value<__VA_ARGS__>(const __VA_ARGS__&); \
  prefix template void zorl::core::json::write_value<__VA_ARGS__>(::zorl::core::json::Value&, const __VA_ARGS__&); \
  prefix template void zorl::core::json::stream_value<__VA_ARGS__>(::zorl::core::json::Writer&,         \
                                                                   const __VA_ARGS__&);                 \
  prefix template std::string zorl::core::json::to_text<__VA_ARGS__>(                                    \
      const __VA_ARGS__&, ::zorl::core::json::Layout, ::zorl::core::json::NonFinite);                    \
  prefix template ::zorl::core::Result<__VA_ARGS__> zorl::core::json::from_value<__VA_ARGS__>(           \
      const ::zorl::core::json::Value&, ::zorl::core::json::KeyOrder);                                   \
  prefix template ::zorl::core::Result<__VA_ARGS__> zorl::core::json::from_text<__VA_ARGS__>(std::string_view); \
  prefix template ::zorl::core::Result<__VA_ARGS__> zorl::core::json::from_document<__VA_ARGS__>(std::string_view); \
  prefix template ::zorl::core::Status zorl::core::json::read_value<__VA_ARGS__>(::zorl::core::json::Reader&,      \
                                                                                 __VA_ARGS__&);    \
  prefix template ::zorl::core::Status zorl::core::json::storable<__VA_ARGS__>(const __VA_ARGS__&)

#define ZORL_JSON_DECLARE_ROOT(...) ZORL_JSON_ROOT_ENTRY_POINTS_(extern, __VA_ARGS__)
#define ZORL_JSON_DEFINE_ROOT(...) ZORL_JSON_ROOT_ENTRY_POINTS_(, __VA_ARGS__)
