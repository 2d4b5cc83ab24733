#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "zorl/core/json_form.hpp"
#include "zorl/core/utf8.hpp"

namespace zorl::core::json {
namespace {

// Nesting depth of JSON text, measured before parsing so that hostile input never
// builds a deep value. Brackets inside strings do not count.
std::size_t nesting_depth(std::string_view text) {
  std::size_t depth = 0, deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        deepest = std::max(deepest, ++depth);
        if (deepest > max_depth) return deepest;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

std::string position_words(std::string_view text, std::size_t byte) {
  byte = std::min(byte, text.size());
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < byte; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return fmt::format("line {}, column {}", line, column);
}

void write_integer(std::string& out, auto v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

}  // namespace

namespace {

// Where and why the parser stopped.
struct Fault {
  bool failed = false;
  std::optional<std::size_t> byte;          // a syntax error: the byte just past where reading stopped
  std::optional<std::size_t> number_start;  // a number beyond the double range: its first byte

  bool record(std::size_t position, const std::string& last_token, const nlohmann::detail::exception& e) {
    failed = true;
    if (const auto* syntax = dynamic_cast<const nlohmann::detail::parse_error*>(&e)) {
      byte = syntax->byte;
    } else if (e.id == 406) {
      // The parser has read just past the number, which is the last token.
      number_start = position >= last_token.size() ? position - last_token.size() : 0;
    }
    return false;
  }

  Error message(std::string_view text) const {
    if (byte) return Error(fmt::format("the text is not valid JSON ({})", position_words(text, *byte > 0 ? *byte - 1 : 0)));
    if (number_start) return Error(fmt::format("the number at {} is out of range", position_words(text, *number_start)));
    return Error("the text is not valid JSON");
  }
};

// Builds the value from the parser's events. The library's own builder finds each key
// by walking the object's keys, so an object of n keys cost n² steps (a 2 MB object of
// short keys took half a minute); here an object past a few keys gets a hash index,
// which keeps the work linear. The first occurrence of a key keeps its place; under
// KeepLast the last value wins, as with the library's builder.
class Builder {
 public:
  explicit Builder(Duplicates duplicates) : reject_(duplicates == Duplicates::Reject) {}

  bool null() { return add(Value(nullptr)); }
  bool boolean(bool v) { return add(Value(v)); }
  bool number_integer(std::int64_t v) { return add(Value(v)); }
  bool number_unsigned(std::uint64_t v) { return add(Value(v)); }
  bool number_float(double v, const std::string&) { return add(Value(v)); }
  bool string(std::string& v) { return add(Value(std::move(v))); }
  bool binary(Value::binary_t& v) { return add(Value(std::move(v))); }

  bool start_object(std::size_t) {
    Value* object = place(Value::object());
    open_.push_back(Open{object, {}, 0});
    return true;
  }
  bool end_object() {
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    Value* array = place(Value::array());
    open_.push_back(Open{array, {}, 0});
    return true;
  }
  bool end_array() {
    open_.pop_back();
    return true;
  }

  bool key(std::string& name) {
    Open& top = open_.back();
    auto& items = items_of(*top.container);
    std::optional<std::size_t> found;
    if (!top.index.empty()) {
      if (const auto it = top.index.find(name); it != top.index.end()) found = it->second;
    } else {
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].first == name) {
          found = i;
          break;
        }
      }
    }
    if (found) {
      if (reject_ && !repeated_) repeated_ = name;
      top.slot = *found;
      return true;
    }
    top.slot = items.size();
    items.emplace_back(name, nullptr);
    if (!top.index.empty()) {
      top.index.emplace(items.back().first, top.slot);
    } else if (items.size() > indexed_from) {
      top.index.reserve(items.size() * 2);
      for (std::size_t i = 0; i < items.size(); ++i) top.index.emplace(items[i].first, i);
    }
    return true;
  }

  bool parse_error(std::size_t position, const std::string& last_token, const nlohmann::detail::exception& e) {
    return fault_.record(position, last_token, e);
  }

  const Fault& fault() const { return fault_; }
  const std::optional<std::string>& repeated() const { return repeated_; }
  Value& root() { return root_; }

 private:
  static constexpr std::size_t indexed_from = 16;

  // The object's items as the vector they are stored in (the map's own [] takes a key).
  static Value::object_t::Container& items_of(Value& object) { return object.get_ref<Value::object_t&>(); }

  struct Open {
    Value* container;
    std::unordered_map<std::string, std::size_t> index;  // key -> item, once past `indexed_from` keys
    std::size_t slot;                                    // the item the next value fills, in an object
  };

  // Puts the value where the text has it; the pointer stays valid while the value is
  // open, since its parent takes no other item meanwhile.
  Value* place(Value&& v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Open& top = open_.back();
    if (top.container->is_array()) {
      auto& items = top.container->get_ref<Value::array_t&>();
      items.push_back(std::move(v));
      return &items.back();
    }
    Value& item = items_of(*top.container)[top.slot].second;
    item = std::move(v);
    return &item;
  }
  bool add(Value&& v) {
    place(std::move(v));
    return true;
  }

  bool reject_;
  Fault fault_;
  std::optional<std::string> repeated_;
  std::vector<Open> open_;
  Value root_;
};

// The parser's events with no value built: what check_text needs to find the first
// fault and, under Reject, the first repeated key.
class Checker {
 public:
  explicit Checker(Duplicates duplicates) : reject_(duplicates == Duplicates::Reject) {}

  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(std::int64_t) { return true; }
  bool number_unsigned(std::uint64_t) { return true; }
  bool number_float(double, const std::string&) { return true; }
  bool string(std::string&) { return true; }
  bool binary(Value::binary_t&) { return true; }
  bool start_object(std::size_t) {
    if (reject_) keys_.emplace_back();
    return true;
  }
  bool end_object() {
    if (reject_) keys_.pop_back();
    return true;
  }
  bool start_array(std::size_t) { return true; }
  bool end_array() { return true; }
  bool key(std::string& name) {
    if (reject_ && !repeated_ && !keys_.back().insert(name).second) repeated_ = name;
    return true;
  }
  bool parse_error(std::size_t position, const std::string& last_token, const nlohmann::detail::exception& e) {
    return fault_.record(position, last_token, e);
  }

  const Fault& fault() const { return fault_; }
  const std::optional<std::string>& repeated() const { return repeated_; }

 private:
  bool reject_;
  Fault fault_;
  std::optional<std::string> repeated_;
  std::vector<std::unordered_set<std::string>> keys_;
};

}  // namespace

// A raw NUL byte is never JSON, but the parser takes one as the end of the input, which
// would accept whatever follows it unread.
std::optional<Error> stray_nul(std::string_view text) {
  const std::size_t at = text.find('\0');
  if (at == std::string_view::npos) return std::nullopt;
  return Error(fmt::format("the text is not valid JSON ({})", position_words(text, at)));
}

Status check_text(std::string_view text, Duplicates duplicates) {
  if (!utf8::valid(text)) return fail_with("the text is not valid UTF-8");
  if (auto nul = stray_nul(text)) return std::unexpected(std::move(*nul));
  if (nesting_depth(text) > max_depth) {
    return fail_with(fmt::format("the JSON is nested more than {} levels deep", max_depth));
  }
  Checker checker(duplicates);
  try {
    const bool ok = Value::sax_parse(text.begin(), text.end(), &checker);
    if (!ok || checker.fault().failed) return std::unexpected(checker.fault().message(text));
  } catch (const nlohmann::json::exception&) {
    return fail_with("the text is not valid JSON");
  }
  if (checker.repeated()) return std::unexpected(duplicate_field(*checker.repeated()));
  return {};
}

// An allocation that fails is not the text's fault: std::bad_alloc goes to the caller,
// which knows what was being read.
Result<Value> parse(std::string_view text, Duplicates duplicates) {
  if (!utf8::valid(text)) return fail_with("the text is not valid UTF-8");
  if (auto nul = stray_nul(text)) return std::unexpected(std::move(*nul));
  if (nesting_depth(text) > max_depth) {
    return fail_with(fmt::format("the JSON is nested more than {} levels deep", max_depth));
  }
  try {
    Builder builder(duplicates);
    const bool ok = Value::sax_parse(text.begin(), text.end(), &builder);
    if (!ok || builder.fault().failed) return std::unexpected(builder.fault().message(text));
    if (builder.repeated()) return std::unexpected(duplicate_field(*builder.repeated()));
    return std::move(builder.root());
  } catch (const nlohmann::json::exception&) {
    return fail_with("the text is not valid JSON");
  }
}

// ---- the reader ----

struct Reader::Frame {
  bool object = false;
  bool first = true;  // no item taken yet (text read in order)
  // The exact pass's members of an object, in the order they are visited.
  struct Member {
    std::string_view key;
    const char* value;
  };
  std::vector<Member> members;
  std::deque<std::string> unescaped;  // keys that held escapes; stable while the frame lives
  std::size_t next = 0;
  std::size_t taken = 0;             // items of an array of text entered so far
  const char* end = nullptr;         // just past the closing bracket
  const char* scanned_at = nullptr;  // the opening bracket whose members these are
  // Keys seen so far, when repeated keys are refused.
  std::vector<std::string> seen;
  std::unordered_set<std::string> seen_index;
  // A parsed value's container and its items.
  const Value* container = nullptr;
  std::vector<const Value::object_t::value_type*> items;

  void reset(bool is_object) {
    object = is_object;
    first = true;
    members.clear();
    unescaped.clear();
    next = 0;
    taken = 0;
    end = nullptr;
    scanned_at = nullptr;
    seen.clear();
    seen_index.clear();
    container = nullptr;
    items.clear();
  }
};

namespace {

constexpr std::size_t indexed_keys_from = 16;

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

const char* skip_space_at(const char* p, const char* end) {
  // Pretty files indent with runs of blanks: eight at a time while they last.
  while (end - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if (w != 0x2020202020202020ull) break;
    p += 8;
  }
  while (p < end && is_space(*p)) ++p;
  return p;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four hex digits at p, or -1.
long hex4(const char* p, const char* end) {
  if (end - p < 4) return -1;
  long v = 0;
  for (int i = 0; i < 4; ++i) {
    const int d = hex_digit(p[i]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// Whether a number that from_chars found out of range is too large (rather than too
// small) for a double: the decimal exponent of its first significant digit decides,
// since only numbers near 1e308 or 1e-324 are out of range.
bool too_large(std::string_view number) {
  std::size_t i = number.starts_with('-') ? 1 : 0;
  long long magnitude = 0;  // position of the first significant digit: 1 for "5", 0 for "0.5"
  bool found = false;
  long long integer_digits = 0;
  for (; i < number.size() && is_digit(number[i]); ++i) {
    if (found) {
      ++integer_digits;
    } else if (number[i] != '0') {
      found = true;
      integer_digits = 1;
    }
  }
  if (found) {
    magnitude = integer_digits;
  } else if (i < number.size() && number[i] == '.') {
    ++i;
    long long zeros = 0;
    for (; i < number.size() && number[i] == '0'; ++i) ++zeros;
    magnitude = -zeros;
  }
  while (i < number.size() && number[i] != 'e' && number[i] != 'E') ++i;
  long long exponent = 0;
  if (i < number.size()) {
    ++i;
    bool negative = false;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';
    for (; i < number.size(); ++i) exponent = std::min<long long>(exponent * 10 + (number[i] - '0'), 1'000'000'000);
    if (negative) exponent = -exponent;
  }
  return magnitude + exponent > 0;
}

}  // namespace

Reader::Reader(std::string_view text, Duplicates duplicates, Pass pass)
    : text_begin_(text.data()),
      p_(text.data()),
      end_(text.data() + text.size()),
      text_(true),
      exact_(pass == Pass::Exact),
      reject_(duplicates == Duplicates::Reject),
      order_(duplicates == Duplicates::Reject ? KeyOrder::AsGiven : KeyOrder::Sorted) {
  // The parser takes a byte-order mark at the very start.
  if (text.starts_with("\xEF\xBB\xBF")) p_ += 3;
  frames_.reserve(16);
}

Reader::Reader(const Value& value, KeyOrder order) : order_(order), value_(&value) {}

Reader::~Reader() = default;

void Reader::give_up() {
  failed_ = true;
  at_value_ = false;
  token_end_ = nullptr;
  p_ = end_;
  // A string lexed before may point into the scratch buffer the failed lex reused, so
  // nothing of it is described any more.
  token_kind_ = ValueKind::Other;
  token_string_ = {};
}

void Reader::skip_space() { p_ = skip_space_at(p_, end_); }

void Reader::consumed() {
  at_value_ = false;
  token_end_ = nullptr;
}

const Value& Reader::here() const { return *value_; }

// A string at p_ (its opening quote), unescaped into `buf` when it holds escapes; sets
// token_end_ past the closing quote. Checks everything the parser checks: control
// characters, escapes, surrogate pairs and UTF-8.
bool Reader::lex_string(std::string_view& out, std::string& buf) {
  const char* q = p_ + 1;
  const char* run = q;
  bool escaped = false;
  for (;;) {
    while (q < end_) {
      const auto c = static_cast<unsigned char>(*q);
      if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
      ++q;
    }
    if (q >= end_) return false;
    const auto c = static_cast<unsigned char>(*q);
    if (c == '"') {
      if (escaped) {
        buf.append(run, q);
        out = buf;
      } else {
        out = std::string_view(run, static_cast<std::size_t>(q - run));
      }
      token_end_ = q + 1;
      return true;
    }
    if (c < 0x20) return false;
    if (c >= 0x80) {
      const std::size_t n = utf8::sequence_length(std::string_view(q, static_cast<std::size_t>(end_ - q)), 0);
      if (n == 0) return false;
      q += n;
      continue;
    }
    if (!escaped) {
      buf.clear();
      escaped = true;
    }
    buf.append(run, q);
    ++q;
    if (q >= end_) return false;
    switch (*q) {
      case '"': buf += '"'; break;
      case '\\': buf += '\\'; break;
      case '/': buf += '/'; break;
      case 'b': buf += '\b'; break;
      case 'f': buf += '\f'; break;
      case 'n': buf += '\n'; break;
      case 'r': buf += '\r'; break;
      case 't': buf += '\t'; break;
      case 'u': {
        long cp = hex4(q + 1, end_);
        if (cp < 0) return false;
        q += 4;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (end_ - q < 3 || q[1] != '\\' || q[2] != 'u') return false;
          const long low = hex4(q + 3, end_);
          if (low < 0xDC00 || low > 0xDFFF) return false;
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          q += 6;
        }
        utf8::append(buf, static_cast<char32_t>(cp));
        break;
      }
      default:
        return false;
    }
    ++q;
    run = q;
  }
}

// A number at p_, classified the way the parser does: a whole number that fits is
// Unsigned (no sign) or Integer (minus sign), anything else a Float. A number beyond
// the double range fails.
ValueKind Reader::lex_number() {
  const char* q = p_;
  const bool negative = *q == '-';
  if (negative) ++q;
  if (q == end_ || !is_digit(*q)) return ValueKind::Other;
  const char* digits = q;
  if (*q == '0') {
    ++q;
  } else {
    while (q < end_ && is_digit(*q)) ++q;
  }
  const char* digits_end = q;
  bool whole = true;
  if (q < end_ && *q == '.') {
    ++q;
    if (q == end_ || !is_digit(*q)) return ValueKind::Other;
    while (q < end_ && is_digit(*q)) ++q;
    whole = false;
  }
  if (q < end_ && (*q == 'e' || *q == 'E')) {
    ++q;
    if (q < end_ && (*q == '+' || *q == '-')) ++q;
    if (q == end_ || !is_digit(*q)) return ValueKind::Other;
    while (q < end_ && is_digit(*q)) ++q;
    whole = false;
  }
  token_end_ = q;
  if (whole) {
    const auto count = static_cast<std::size_t>(digits_end - digits);
    if (count <= 20) {
      std::uint64_t v = 0;
      bool fits = true;
      for (const char* d = digits; d < digits_end; ++d) {
        const auto digit = static_cast<std::uint64_t>(*d - '0');
        if (v > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
          fits = false;
          break;
        }
        v = v * 10 + digit;
      }
      if (fits && !negative) {
        token_uint_ = v;
        return ValueKind::Unsigned;
      }
      constexpr std::uint64_t lowest = std::uint64_t{1} << 63;
      if (fits && v <= lowest) {
        token_int_ = v == lowest ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(v);
        return ValueKind::Integer;
      }
    }
  }
  double d = 0;
  const auto r = std::from_chars(p_, q, d);
  if (r.ec == std::errc::result_out_of_range) {
    if (too_large(std::string_view(p_, static_cast<std::size_t>(q - p_)))) return ValueKind::Other;
    d = negative ? -0.0 : 0.0;
  } else if (r.ec != std::errc() || r.ptr != q) {
    return ValueKind::Other;
  }
  token_double_ = d;
  return ValueKind::Float;
}

bool Reader::lex_literal(std::string_view word) {
  if (static_cast<std::size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) return false;
  token_end_ = p_ + word.size();
  return true;
}

ValueKind Reader::peek() {
  if (!text_) {
    switch (value_->type()) {
      case Value::value_t::null: return ValueKind::Null;
      case Value::value_t::boolean: return ValueKind::Boolean;
      case Value::value_t::number_integer: return ValueKind::Integer;
      case Value::value_t::number_unsigned: return ValueKind::Unsigned;
      case Value::value_t::number_float: return ValueKind::Float;
      case Value::value_t::string: return ValueKind::String;
      case Value::value_t::array: return ValueKind::Array;
      case Value::value_t::object: return ValueKind::Object;
      default: return ValueKind::Other;
    }
  }
  if (failed_ || !at_value_) return ValueKind::Other;
  if (token_end_ != nullptr) return token_kind_;
  skip_space();
  if (p_ == end_) {
    give_up();
    return ValueKind::Other;
  }
  ValueKind k = ValueKind::Other;
  switch (*p_) {
    case '{': return ValueKind::Object;
    case '[': return ValueKind::Array;
    case '"':
      if (lex_string(token_string_, scratch_)) k = ValueKind::String;
      break;
    case 't':
      if (lex_literal("true")) {
        token_bool_ = true;
        k = ValueKind::Boolean;
      }
      break;
    case 'f':
      if (lex_literal("false")) {
        token_bool_ = false;
        k = ValueKind::Boolean;
      }
      break;
    case 'n':
      if (lex_literal("null")) k = ValueKind::Null;
      break;
    default:
      if (*p_ == '-' || is_digit(*p_)) k = lex_number();
      break;
  }
  if (k == ValueKind::Other) {
    give_up();
    return k;
  }
  token_kind_ = k;
  return k;
}

ValueKind Reader::kind() { return peek(); }

bool Reader::boolean() {
  if (!text_) return value_->get<bool>();
  peek();
  const bool v = token_bool_;
  if (!failed_) p_ = token_end_;
  consumed();
  return v;
}

std::int64_t Reader::integer() {
  if (!text_) return value_->get<std::int64_t>();
  peek();
  if (!failed_) p_ = token_end_;
  consumed();
  return token_kind_ == ValueKind::Unsigned ? static_cast<std::int64_t>(token_uint_) : token_int_;
}

std::uint64_t Reader::unsigned_integer() {
  if (!text_) return value_->get<std::uint64_t>();
  peek();
  if (!failed_) p_ = token_end_;
  consumed();
  return token_kind_ == ValueKind::Integer ? static_cast<std::uint64_t>(token_int_) : token_uint_;
}

double Reader::number() {
  if (!text_) return value_->get<double>();
  const ValueKind k = peek();
  if (!failed_) p_ = token_end_;
  consumed();
  switch (k) {
    case ValueKind::Integer: return static_cast<double>(token_int_);
    case ValueKind::Unsigned: return static_cast<double>(token_uint_);
    default: return token_double_;
  }
}

std::string_view Reader::string() {
  if (!text_) return value_->get_ref<const std::string&>();
  peek();
  if (!failed_) p_ = token_end_;
  consumed();
  return token_string_;
}

// The members of the object at p_, known to be well formed: each key once (the last
// value of a repeated key, in the place of its first), in the reader's key order.
void Reader::exact_scan_object() {
  if (frames_.size() <= depth_) frames_.emplace_back();
  Frame& f = frames_[depth_];
  f.reset(true);
  const char* const at = p_;
  std::unordered_map<std::string_view, std::size_t> index;
  const char* q = skip_space_at(p_ + 1, end_);
  while (q < end_ && *q == '"') {
    std::string_view key;
    p_ = q;
    lex_string(key, key_scratch_);
    if (key.data() == key_scratch_.data()) key = f.unescaped.emplace_back(key);
    q = skip_space_at(token_end_, end_);  // at ':'
    q = skip_space_at(q + 1, end_);
    const char* value = q;
    q = skip_space_at(raw_skip(q), end_);
    std::optional<std::size_t> found;
    if (!index.empty()) {
      if (const auto it = index.find(key); it != index.end()) found = it->second;
    } else {
      for (std::size_t i = 0; i < f.members.size(); ++i) {
        if (f.members[i].key == key) {
          found = i;
          break;
        }
      }
    }
    if (found) {
      f.members[*found].value = value;
    } else {
      f.members.push_back({key, value});
      if (!index.empty()) {
        index.emplace(key, f.members.size() - 1);
      } else if (f.members.size() > indexed_keys_from) {
        for (std::size_t i = 0; i < f.members.size(); ++i) index.emplace(f.members[i].key, i);
      }
    }
    if (q < end_ && *q == ',') q = skip_space_at(q + 1, end_);
  }
  f.end = q + 1;  // past '}'
  token_end_ = nullptr;
  if (order_ == KeyOrder::Sorted) {
    std::stable_sort(f.members.begin(), f.members.end(),
                     [](const Frame::Member& a, const Frame::Member& b) { return a.key < b.key; });
  }
  f.scanned_at = at;
  p_ = at;
}

std::size_t Reader::exact_count_array() {
  std::size_t n = 0;
  const char* q = skip_space_at(p_ + 1, end_);
  while (q < end_ && *q != ']') {
    ++n;
    q = skip_space_at(raw_skip(q), end_);
    if (q < end_ && *q == ',') q = skip_space_at(q + 1, end_);
  }
  return n;
}

// Past one well-formed value at p.
const char* Reader::raw_skip(const char* p) const {
  if (*p == '"') {
    for (++p; p < end_ && *p != '"'; ++p) {
      if (*p == '\\') ++p;
    }
    return p + 1;
  }
  if (*p != '{' && *p != '[') {
    while (p < end_ && *p != ',' && *p != '}' && *p != ']' && !is_space(*p)) ++p;
    return p;
  }
  std::size_t depth = 0;
  for (; p < end_; ++p) {
    const char c = *p;
    if (c == '"') {
      for (++p; p < end_ && *p != '"'; ++p) {
        if (*p == '\\') ++p;
      }
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (--depth == 0) return p + 1;
    }
  }
  return p;
}

std::optional<std::size_t> Reader::size() {
  if (!text_) {
    if (value_->is_array() || value_->is_object()) return value_->size();
    return std::nullopt;
  }
  if (!exact_) return std::nullopt;
  const ValueKind k = peek();
  if (k == ValueKind::Array) return exact_count_array();
  if (k != ValueKind::Object) return std::nullopt;
  // The scan is kept for the begin_object that follows.
  exact_scan_object();
  return frames_[depth_].members.size();
}

void Reader::begin_object() {
  if (!text_) {
    if (frames_.size() <= depth_) frames_.emplace_back();
    Frame& f = frames_[depth_++];
    f.reset(true);
    f.container = value_;
    f.items = object_items(*value_, order_);
    return;
  }
  if (peek() != ValueKind::Object) return give_up();
  if (depth_ == max_depth) return give_up();
  if (exact_) {
    if (frames_.size() <= depth_ || frames_[depth_].scanned_at != p_) exact_scan_object();
    frames_[depth_].next = 0;
  } else {
    if (frames_.size() <= depth_) frames_.emplace_back();
    frames_[depth_].reset(true);
    ++p_;
  }
  ++depth_;
  consumed();
  token_kind_ = ValueKind::Object;
}

void Reader::begin_array() {
  if (!text_) {
    if (frames_.size() <= depth_) frames_.emplace_back();
    Frame& f = frames_[depth_++];
    f.reset(false);
    f.container = value_;
    return;
  }
  if (peek() != ValueKind::Array) return give_up();
  if (depth_ == max_depth) return give_up();
  if (frames_.size() <= depth_) frames_.emplace_back();
  frames_[depth_].reset(false);
  ++depth_;
  ++p_;
  consumed();
  token_kind_ = ValueKind::Array;
}

bool Reader::next_key(std::string_view& key) {
  if (!text_) {
    Frame& f = frames_[depth_ - 1];
    if (f.next == f.items.size()) {
      value_ = f.container;
      --depth_;
      return false;
    }
    const auto* item = f.items[f.next++];
    key = item->first;
    value_ = &item->second;
    return true;
  }
  if (failed_) return false;
  if (at_value_) skip();
  if (failed_) return false;
  Frame& f = frames_[depth_ - 1];
  if (exact_) {
    if (f.next == f.members.size()) {
      p_ = f.end;
      --depth_;
      return false;
    }
    key = f.members[f.next].key;
    p_ = f.members[f.next++].value;
    at_value_ = true;
    token_end_ = nullptr;
    return true;
  }
  if (!enter_next(f, '}')) return false;
  skip_space();
  if (p_ == end_ || *p_ != '"' || !lex_string(key, key_scratch_)) {
    give_up();
    return false;
  }
  p_ = skip_space_at(token_end_, end_);
  token_end_ = nullptr;
  if (p_ == end_ || *p_ != ':') {
    give_up();
    return false;
  }
  ++p_;
  if (reject_) {
    // A key given twice: the strict parse refuses the text, so the quick pass gives up.
    if (!f.seen_index.empty()) {
      if (!f.seen_index.emplace(key).second) {
        give_up();
        return false;
      }
    } else {
      for (const auto& s : f.seen) {
        if (s == key) {
          give_up();
          return false;
        }
      }
      f.seen.emplace_back(key);
      if (f.seen.size() > indexed_keys_from) f.seen_index.insert(f.seen.begin(), f.seen.end());
    }
  }
  at_value_ = true;
  return true;
}

bool Reader::next_element() {
  if (!text_) {
    Frame& f = frames_[depth_ - 1];
    const auto& items = f.container->get_ref<const Value::array_t&>();
    if (f.next == items.size()) {
      value_ = f.container;
      --depth_;
      return false;
    }
    value_ = &items[f.next++];
    return true;
  }
  if (failed_) return false;
  if (at_value_) skip();
  if (failed_) return false;
  Frame& f = frames_[depth_ - 1];
  if (!enter_next(f, ']')) return false;
  ++f.taken;
  at_value_ = true;
  return true;
}

std::string Reader::where() const {
  if (text_ && !exact_) return {};
  std::string path;
  for (std::size_t d = 0; d < depth_; ++d) {
    const Frame& f = frames_[d];
    if (!f.object) {
      const std::size_t taken = text_ ? f.taken : f.next;
      if (taken == 0) break;
      path += fmt::format("[{}]", taken - 1);
      continue;
    }
    if (f.next == 0) break;
    if (!path.empty()) path += '.';
    path += text_ ? f.members[f.next - 1].key : std::string_view(f.items[f.next - 1]->first);
  }
  return path;
}

// Steps over the comma before a container's next entry. False at the container's end, whose
// closing bracket it takes and whose frame it leaves, or on a fault, which gives up.
bool Reader::enter_next(Frame& f, char close) {
  skip_space();
  if (p_ == end_) {
    give_up();
    return false;
  }
  if (*p_ == close) {
    ++p_;
    --depth_;
    return false;
  }
  if (!f.first) {
    if (*p_ != ',') {
      give_up();
      return false;
    }
    ++p_;
  }
  f.first = false;
  return true;
}

void Reader::skip() {
  if (!text_) return;
  if (failed_ || !at_value_) return;
  if (exact_) {
    skip_space();
    p_ = raw_skip(p_);
    consumed();
    return;
  }
  // Everything skipped is checked as strictly as what is read.
  const std::size_t base = depth_;
  for (;;) {
    const ValueKind k = peek();
    if (k == ValueKind::Object) {
      begin_object();
    } else if (k == ValueKind::Array) {
      begin_array();
    } else if (k == ValueKind::Other) {
      return;
    } else {
      p_ = token_end_;
      consumed();
    }
    for (;;) {
      if (failed_ || depth_ == base) return;
      std::string_view key;
      if (frames_[depth_ - 1].object ? next_key(key) : next_element()) break;
    }
  }
}

Value Reader::value() {
  if (!text_) return *value_;
  if (failed_ || !at_value_) return Value();
  skip_space();
  const char* start = p_;
  skip();
  if (failed_) return Value();
  Builder builder(reject_ ? Duplicates::Reject : Duplicates::KeepLast);
  const std::string_view span(start, static_cast<std::size_t>(p_ - start));
  Value::sax_parse(span.begin(), span.end(), &builder);
  return std::move(builder.root());
}

std::string Reader::describe() {
  if (!text_) return json::describe(*value_);
  ValueKind k = token_kind_;
  if (at_value_) k = peek();
  switch (k) {
    case ValueKind::String: return describe_string(token_string_);
    case ValueKind::Boolean: return token_bool_ ? "boolean true" : "boolean false";
    case ValueKind::Integer: return "number " + std::to_string(token_int_);
    case ValueKind::Unsigned: return "number " + std::to_string(token_uint_);
    case ValueKind::Float: {
      std::string out = "number ";
      write_number(out, token_double_);
      return out;
    }
    case ValueKind::Array: return "a list";
    case ValueKind::Object: return "an object";
    default: return "null";
  }
}

bool Reader::finish() {
  if (!text_) return true;
  if (failed_ || depth_ != 0) return false;
  if (at_value_) return false;
  skip_space();
  return p_ == end_;
}

std::string write(const Value& value, Layout layout) {
  std::string out;
  Writer(out, layout).value(value);
  return out;
}

// ---- the streaming writer ----

Writer::Writer(std::string& out, Layout layout, NonFinite non_finite)
    : out_(out), pretty_(layout == Layout::Pretty), zero_non_finite_(non_finite == NonFinite::Zero) {
  open_.reserve(16);
}

void Writer::next_item() {
  if (open_.back()) {
    out_ += ',';
  } else {
    open_.back() = true;
  }
  if (pretty_) {
    out_ += '\n';
    out_.append(open_.size() * 2, ' ');
  }
}

void Writer::open(char bracket) {
  before_value();
  out_ += bracket;
  open_.push_back(false);
  deepest_ = std::max(deepest_, open_.size());
}

void Writer::close(char bracket) {
  const bool had_items = open_.back();
  open_.pop_back();
  // An empty container stays on one line: "[]", "{}".
  if (had_items && pretty_) {
    out_ += '\n';
    out_.append(open_.size() * 2, ' ');
  }
  out_ += bracket;
}

void Writer::begin_object() { open('{'); }
void Writer::end_object() { close('}'); }
void Writer::begin_array() { open('['); }
void Writer::end_array() { close(']'); }

void Writer::key(std::string_view name) {
  next_item();
  write_string(out_, name);
  out_ += pretty_ ? ": " : ":";
  after_key_ = true;
}

void Writer::null() {
  before_value();
  out_ += "null";
}

void Writer::boolean(bool v) {
  before_value();
  out_ += v ? "true" : "false";
}

void Writer::integer(std::int64_t v) {
  before_value();
  write_integer(out_, v);
}

void Writer::unsigned_integer(std::uint64_t v) {
  before_value();
  write_integer(out_, v);
}

void Writer::number(double v) {
  before_value();
  write_number(out_, zero_non_finite_ && !std::isfinite(v) ? 0.0 : v);
}

void Writer::string(std::string_view text) {
  before_value();
  write_string(out_, text);
}

void Writer::value(const Value& v) {
  switch (v.type()) {
    case Value::value_t::null:
    case Value::value_t::discarded:
    case Value::value_t::binary:
      null();
      return;
    case Value::value_t::boolean:
      boolean(v.get<bool>());
      return;
    case Value::value_t::number_integer:
      integer(v.get<std::int64_t>());
      return;
    case Value::value_t::number_unsigned:
      unsigned_integer(v.get<std::uint64_t>());
      return;
    case Value::value_t::number_float:
      number(v.get<double>());
      return;
    case Value::value_t::string:
      string(v.get_ref<const std::string&>());
      return;
    case Value::value_t::array:
      begin_array();
      for (const auto& e : v.get_ref<const Value::array_t&>()) value(e);
      end_array();
      return;
    case Value::value_t::object:
      begin_object();
      for (const auto& [k, e] : v.get_ref<const Value::object_t&>()) {
        key(k);
        value(e);
      }
      end_object();
      return;
  }
}

void write_number(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  const std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  const auto e = s.find('e');
  if (e == std::string_view::npos) {
    out += s;
    if (s.find('.') == std::string_view::npos) out += ".0";
    return;
  }
  // "1e-07" and "1e+21" become "1e-7" and "1e21".
  out += s.substr(0, e);
  out += 'e';
  std::string_view exp = s.substr(e + 1);
  if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
    if (exp[0] == '-') out += '-';
    exp.remove_prefix(1);
  }
  while (exp.size() > 1 && exp[0] == '0') exp.remove_prefix(1);
  out += exp;
}

void write_string(std::string& out, std::string_view text) {
  std::string repaired;
  if (!utf8::valid(text)) {
    repaired = utf8::lossy(text);
    text = repaired;
  }
  out += '"';
  std::size_t run = 0;  // start of the bytes not yet appended
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += fmt::format("\\u{:04x}", c);
    }
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

// ---- errors ----

std::string describe_string(std::string_view s) {
  std::string out = "string ";
  // Long texts are cut so that a message stays one readable sentence.
  constexpr std::size_t shown = 40;
  if (utf8::count(s) > shown) {
    write_string(out, std::string(utf8::truncate(s, shown)) + "…");
  } else {
    write_string(out, s);
  }
  return out;
}

std::string describe(const Value& v) {
  switch (v.type()) {
    case Value::value_t::string:
      return describe_string(v.get_ref<const std::string&>());
    case Value::value_t::boolean:
      return v.get<bool>() ? "boolean true" : "boolean false";
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float:
      return "number " + write(v, Layout::Compact);
    case Value::value_t::array:
      return "a list";
    case Value::value_t::object:
      return "an object";
    default:
      return "null";
  }
}

Error type_error(std::string_view described, std::string_view expected) {
  return Error(fmt::format("invalid type: {}, expected {}", described, expected));
}

Error value_error(std::string_view described, std::string_view expected) {
  return Error(fmt::format("invalid value: {}, expected {}", described, expected));
}

Error invalid_type(const Value& got, std::string_view expected) { return type_error(describe(got), expected); }
Error invalid_value(const Value& got, std::string_view expected) { return value_error(describe(got), expected); }
Error invalid_type(Reader& at, std::string_view expected) { return type_error(at.describe(), expected); }
Error invalid_value(Reader& at, std::string_view expected) { return value_error(at.describe(), expected); }

Error invalid_length(std::size_t got, std::size_t expected) {
  return Error(fmt::format("invalid length {}, expected {} elements", got, expected));
}

Error invalid_length(std::size_t got, std::string_view record, std::size_t fields) {
  return Error(fmt::format("invalid length {}, expected struct {} with {} elements", got, record, fields));
}

Error missing_field(std::string_view key) { return Error(fmt::format("missing field `{}`", key)); }

Error duplicate_field(std::string_view key) { return Error(fmt::format("duplicate field `{}`", key)); }

Error unknown_variant(std::string_view name, std::span<const std::string_view> accepted) {
  std::string list;
  for (const auto& n : accepted) {
    if (!list.empty()) list += ", ";
    list += fmt::format("`{}`", n);
  }
  return Error(fmt::format("unknown variant `{}`, expected one of {}", name, list));
}

std::vector<const Value::object_t::value_type*> object_items(const Value& object, KeyOrder order) {
  std::vector<const Value::object_t::value_type*> items;
  const auto& obj = object.get_ref<const Value::object_t&>();
  items.reserve(obj.size());
  for (const auto& item : obj) items.push_back(&item);
  if (order == KeyOrder::Sorted) {
    std::stable_sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->first < b->first; });
  }
  return items;
}

// ---- forms of the standard types ----

void Form<bool>::write(Value& out, bool v) { out = v; }

void Form<bool>::stream(Writer& w, bool v) { w.boolean(v); }

Status Form<bool>::read(Reader& in, bool& out) {
  if (in.kind() != ValueKind::Boolean) return std::unexpected(invalid_type(in, "a boolean"));
  out = in.boolean();
  return {};
}

void Form<double>::write(Value& out, double v) { out = v; }

void Form<double>::stream(Writer& w, double v) { w.number(v); }

Status Form<double>::read(Reader& in, double& out) {
  if (!is_number(in.kind())) return std::unexpected(invalid_type(in, "a number"));
  out = in.number();
  return {};
}

namespace {

// The double nearest to the float's own shortest decimal form, so that the writer's
// shortest double form prints that same decimal.
double float_as_written(float v) {
  if (!std::isfinite(v)) return static_cast<double>(v);
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  double d = 0;
  std::from_chars(buf, r.ptr, d);
  return d;
}

}  // namespace

void Form<float>::write(Value& out, float v) { out = float_as_written(v); }

void Form<float>::stream(Writer& w, float v) { w.number(float_as_written(v)); }

Status Form<float>::read(Reader& in, float& out) {
  if (!is_number(in.kind())) return std::unexpected(invalid_type(in, "a number"));
  // Narrowing a double beyond the float range is undefined, and the infinity it would
  // give could not be written back; such a number is refused.
  // The largest float is written as 3.4028235e38, a little above it, so numbers up to
  // half a float step beyond it (those that round to it) read as the largest float.
  const double d = in.number();
  constexpr double top = std::numeric_limits<float>::max();
  constexpr double half_step = 0x1p103;
  if (std::fabs(d) >= top + half_step) {
    return std::unexpected(invalid_value(in, "a number within the range of a 32-bit float"));
  }
  constexpr float largest = std::numeric_limits<float>::max();
  out = d > top ? largest : d < -top ? -largest : static_cast<float>(d);
  return {};
}

void Form<std::string>::write(Value& out, const std::string& v) { out = v; }

void Form<std::string>::stream(Writer& w, const std::string& v) { w.string(v); }

Status Form<std::string>::read(Reader& in, std::string& out) {
  if (in.kind() != ValueKind::String) return std::unexpected(invalid_type(in, "a string"));
  out.assign(in.string());
  return {};
}

Status read_integer(Reader& in, std::int64_t lo, std::uint64_t hi, std::int64_t& as_signed,
                    std::uint64_t& as_unsigned) {
  const auto range = [&] { return fmt::format("a whole number from {} to {}", lo, hi); };
  const ValueKind kind = in.kind();
  if (kind == ValueKind::Unsigned) {
    const auto u = in.unsigned_integer();
    if (u > hi) return std::unexpected(invalid_value(in, range()));
    as_unsigned = u;
    as_signed = static_cast<std::int64_t>(u);
    return {};
  }
  if (kind == ValueKind::Integer) {
    const auto s = in.integer();
    if (s < lo || (s >= 0 && static_cast<std::uint64_t>(s) > hi)) return std::unexpected(invalid_value(in, range()));
    as_signed = s;
    as_unsigned = static_cast<std::uint64_t>(s);
    return {};
  }
  // An integer literal too large for 64 bits arrives as a float: it is out of range,
  // not of the wrong kind.
  if (kind == ValueKind::Float) {
    const double d = in.number();
    // hi + 1 as a double is exact for the bounds of every integer type (a power of two
    // or a small number), so the comparison is exact too.
    if (std::isfinite(d) && std::trunc(d) == d && (d < static_cast<double>(lo) || d >= static_cast<double>(hi) + 1.0)) {
      return std::unexpected(invalid_value(in, range()));
    }
  }
  return std::unexpected(invalid_type(in, "a whole number"));
}

}  // namespace zorl::core::json
