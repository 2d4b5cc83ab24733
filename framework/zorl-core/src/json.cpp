#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <optional>
#include <unordered_map>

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

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    const auto* syntax = dynamic_cast<const nlohmann::detail::parse_error*>(&e);
    error_byte_ = syntax != nullptr ? std::optional(syntax->byte) : std::nullopt;
    failed_ = true;
    return false;
  }

  bool failed() const { return failed_; }
  // Set for a syntax error: the byte just past where reading stopped.
  std::optional<std::size_t> error_byte() const { return error_byte_; }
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
  bool failed_ = false;
  std::optional<std::size_t> error_byte_;
  std::optional<std::string> repeated_;
  std::vector<Open> open_;
  Value root_;
};

}  // namespace

Result<Value> parse(std::string_view text, Duplicates duplicates) {
  if (!utf8::valid(text)) return fail_with("the text is not valid UTF-8");
  if (nesting_depth(text) > max_depth) {
    return fail_with(fmt::format("the JSON is nested more than {} levels deep", max_depth));
  }
  try {
    Builder builder(duplicates);
    const bool ok = Value::sax_parse(text.begin(), text.end(), &builder);
    if (!ok || builder.failed()) {
      if (const auto byte = builder.error_byte()) {
        return fail_with(fmt::format("the text is not valid JSON ({})", position_words(text, *byte > 0 ? *byte - 1 : 0)));
      }
      return fail_with("the text is not valid JSON");
    }
    if (builder.repeated()) return std::unexpected(duplicate_field(*builder.repeated()));
    return std::move(builder.root());
  } catch (const std::exception&) {
    return fail_with("the text is not valid JSON");
  }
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

std::string describe(const Value& v) {
  switch (v.type()) {
    case Value::value_t::string: {
      std::string out = "string ";
      const auto& s = v.get_ref<const std::string&>();
      // Long texts are cut so that a message stays one readable sentence.
      constexpr std::size_t shown = 40;
      if (utf8::count(s) > shown) {
        write_string(out, std::string(utf8::truncate(s, shown)) + "…");
      } else {
        write_string(out, s);
      }
      return out;
    }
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

Error invalid_type(const Value& got, std::string_view expected) {
  return Error(fmt::format("invalid type: {}, expected {}", describe(got), expected));
}

Error invalid_value(const Value& got, std::string_view expected) {
  return Error(fmt::format("invalid value: {}, expected {}", describe(got), expected));
}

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

Status Form<bool>::read(const Value& in, bool& out, const ReadContext&) {
  if (!in.is_boolean()) return std::unexpected(invalid_type(in, "a boolean"));
  out = in.get<bool>();
  return {};
}

void Form<double>::write(Value& out, double v) { out = v; }

void Form<double>::stream(Writer& w, double v) { w.number(v); }

Status Form<double>::read(const Value& in, double& out, const ReadContext&) {
  if (!in.is_number()) return std::unexpected(invalid_type(in, "a number"));
  out = in.get<double>();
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

Status Form<float>::read(const Value& in, float& out, const ReadContext&) {
  if (!in.is_number()) return std::unexpected(invalid_type(in, "a number"));
  // Narrowing a double beyond the float range is undefined, and the infinity it would
  // give could not be written back; such a number is refused.
  // The largest float is written as 3.4028235e38, a little above it, so numbers up to
  // half a float step beyond it (those that round to it) read as the largest float.
  const double d = in.get<double>();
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

Status Form<std::string>::read(const Value& in, std::string& out, const ReadContext&) {
  if (!in.is_string()) return std::unexpected(invalid_type(in, "a string"));
  out = in.get_ref<const std::string&>();
  return {};
}

Status read_integer(const Value& in, std::int64_t lo, std::uint64_t hi, std::int64_t& as_signed,
                    std::uint64_t& as_unsigned) {
  const auto range = [&] { return fmt::format("a whole number from {} to {}", lo, hi); };
  if (in.is_number_unsigned()) {
    const auto u = in.get<std::uint64_t>();
    if (u > hi) return std::unexpected(invalid_value(in, range()));
    as_unsigned = u;
    as_signed = static_cast<std::int64_t>(u);
    return {};
  }
  if (in.is_number_integer()) {
    const auto s = in.get<std::int64_t>();
    if (s < lo || (s >= 0 && static_cast<std::uint64_t>(s) > hi)) return std::unexpected(invalid_value(in, range()));
    as_signed = s;
    as_unsigned = static_cast<std::uint64_t>(s);
    return {};
  }
  // An integer literal too large for 64 bits arrives as a float: it is out of range,
  // not of the wrong kind.
  if (in.is_number_float()) {
    const double d = in.get<double>();
    // hi + 1 as a double is exact for the bounds of every integer type (a power of two
    // or a small number), so the comparison is exact too.
    if (std::isfinite(d) && std::trunc(d) == d && (d < static_cast<double>(lo) || d >= static_cast<double>(hi) + 1.0)) {
      return std::unexpected(invalid_value(in, range()));
    }
  }
  return std::unexpected(invalid_type(in, "a whole number"));
}

}  // namespace zorl::core::json
