/*
 * Models settings: a Schema lists pages and fields, and Values holds what is currently set, keyed
 * by field id. Values::set finds the field in the schema it is given and passes the value through
 * Field::accept, which returns the value to store or a message saying why it was refused. Search
 * lower-cases the query and the searched text through the same function, so the two compare byte
 * for byte. Values::save merges the set values with the `extra` entries into one JSON object with
 * sorted keys and hands the finished text to write_atomic.
 */
#include "zorl/product/prefs.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include <nlohmann/json.hpp>

#include "zorl/product/files.hpp"
#include "zorl/core/numeric.hpp"
#include "zorl/core/text.hpp"
#include "zorl/core/utf8.hpp"

namespace zorl::product::prefs {
namespace {

// Simple lower-case mapping for the scripts labels are likely to use (Latin with its
// extensions, Greek, Cyrillic, Armenian, Georgian, full-width Latin), so that a search
// for "ÉCRAN" finds "écran". Characters outside these ranges are kept as they are.
char32_t lower(char32_t c) noexcept {
  // For ranges where capital and small letters alternate, starting with a capital at `lo`. The
  // distance from `lo` decides, not the parity of the code itself: with `lo` 0x139, the letter
  // 0x139 is 0 away and matches, while 0x13A is 1 away and doesn't.
  const auto even_up = [&](char32_t lo, char32_t hi) { return c >= lo && c <= hi && (c - lo) % 2 == 0; };
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  // 0xD7 is the multiplication sign, which sits among the capitals but has no small form.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  // This and 0x178 don't fit the alternating pattern, so the ranges below leave them out. The full
  // Unicode mapping of 0x130 is two characters; a single one is returned here, so a plain "i"
  // finds it.
  if (c == 0x130) return U'i';
  if (c == 0x178) return 0xFF;
  // The ranges break wherever the alternation does. 0x138, for one, is a small letter with no
  // capital, so one range stops at 0x137 and the next starts on the odd code 0x139. Joining the
  // two would shift every pair after the gap.
  if (even_up(0x100, 0x12F) || even_up(0x132, 0x137) || even_up(0x139, 0x148) || even_up(0x14A, 0x177) ||
      even_up(0x179, 0x17E) || even_up(0x1CD, 0x1DC) || even_up(0x1DE, 0x1EF) || even_up(0x1F8, 0x21F) ||
      even_up(0x222, 0x233) || even_up(0x3D8, 0x3EF) || even_up(0x460, 0x481) || even_up(0x48A, 0x4BF) ||
      even_up(0x4C1, 0x4CE) || even_up(0x4D0, 0x52F) || even_up(0x1E00, 0x1E95) || even_up(0x1EA0, 0x1EFF)) {
    return c + 1;
  }
  // Accented Greek capitals lie at uneven distances from their small letters, so they need several
  // offsets: 0x388 + 37 gives 0x3AD, while 0x38E + 63 gives 0x3CD.
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 37;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 63;
  if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) return c + 32;
  // Cyrillic has two offsets: 0x400 + 80 gives 0x450, and 0x410 + 32 gives 0x430.
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c == 0x4C0) return 0x4CF;
  if (c >= 0x531 && c <= 0x556) return c + 48;
  if (c >= 0x10A0 && c <= 0x10C5) return c + 0x1C60;
  if (c == 0x1E9E) return 0xDF;
  if (c >= 0x2160 && c <= 0x216F) return c + 16;
  if (c >= 0x24B6 && c <= 0x24CF) return c + 26;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;
  return c;
}

// Covers the no-break and wide spaces as well as the ASCII ones, so a query pasted from a document
// still splits into words. The zero-width space 0x200B lies just past the 0x2000 range and stays
// part of a word.
bool is_space(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Malformed UTF-8 is repaired before the loop decodes it. The result can differ in length from the
// input, so positions in one don't carry over to the other; the reserve is only a first estimate.
std::string lower_text(std::string_view text) {
  const std::string repaired = core::utf8::valid(text) ? std::string(text) : core::utf8::lossy(text);
  std::string out;
  out.reserve(repaired.size());
  for (std::size_t pos = 0; pos < repaired.size();) core::utf8::append(out, lower(core::utf8::next(repaired, pos)));
  return out;
}

// Splits the lower-cased query at white space. Runs of spaces, and spaces at either end, give no
// empty words, and a blank query gives an empty list.
std::vector<std::string> query_words(std::string_view query) {
  const std::string text = lower_text(query);
  std::vector<std::string> words;
  std::string word;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t c = core::utf8::next(text, pos);
    if (is_space(c)) {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it is cleared before the next word is
      // gathered.
      word.clear();
    } else {
      word.append(text, start, pos - start);
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// Each word may occur anywhere in the text, inside a longer word too, and in any order. An empty
// list matches every text, which is why Schema::search returns early without words.
bool has_all(std::string_view text, const std::vector<std::string>& words) {
  return std::all_of(words.begin(), words.end(), [&](const std::string& w) { return text.find(w) != text.npos; });
}

// Puts a space between items but none before the first, so the caller ends `out` with its own
// separator.
void join_to(std::string& out, const std::vector<std::string>& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ' ';
    out += list[i];
  }
}

// The value as the messages show it: JSON, a non-finite number as null.
std::string as_json(const Value& value) {
  return std::visit(core::Overload{
                        [](bool b) { return std::string(b ? "true" : "false"); },
                        [](std::int64_t w) { return std::to_string(w); },
                        [](double x) {
                          std::string out;
                          core::json::write_number(out, x);
                          return out;
                        },
                        [](const std::string& t) {
                          std::string out;
                          core::json::write_string(out, t);
                          return out;
                        },
                    },
                    value);
}

std::string text_of(std::string_view t) { return core::utf8::valid(t) ? std::string(t) : core::utf8::lossy(t); }

// The stored object has its keys in byte order at every depth, so an object kept in
// `extra` is reordered too: the same settings always give the same file.
core::json::Value sorted(core::json::Value v) {
  // Array elements keep their order, since it carries meaning; only objects inside them are
  // reordered.
  if (v.is_array()) {
    for (auto& e : v) e = sorted(std::move(e));
    return v;
  }
  if (!v.is_object()) return v;
  std::map<std::string, core::json::Value> by_key;
  for (auto& [key, e] : v.items()) by_key.insert_or_assign(key, sorted(std::move(e)));
  core::json::Value out = core::json::Value::object();
  for (auto& [key, e] : by_key) out[key] = std::move(e);
  return out;
}

}  // namespace

Def::Def() = default;
Def::Def(const Def&) = default;
Def::Def(Def&&) noexcept = default;
Def& Def::operator=(const Def&) = default;
Def& Def::operator=(Def&&) noexcept = default;
Def::~Def() = default;

namespace {

// Choice and Text both wrap a string, so the wrapper type is what keeps the two apart in `data`.
Def holding(decltype(Def::data) data) {
  Def def;
  def.data = std::move(data);
  return def;
}

}  // namespace

Def Def::boolean(bool v) { return holding(v); }
Def Def::whole(std::int64_t v) { return holding(v); }
Def Def::number(double v) { return holding(v); }
Def Def::choice(std::string v) { return holding(Choice{std::move(v)}); }
Def Def::text(std::string v) { return holding(Text{std::move(v)}); }

// Choice and Text both come out as a plain string here, so a Value alone no longer tells which of
// the two it was.
Value Def::value() const {
  return std::visit(core::Overload{
                        [](bool b) { return Value(b); },
                        [](std::int64_t w) { return Value(w); },
                        [](double x) { return Value(x); },
                        [](const Choice& c) { return Value(c.value); },
                        [](const Text& t) { return Value(t.value); },
                    },
                    data);
}

// Checks a value against the field's kind. Numbers out of range are clamped and text is cut to
// length, whereas a wrong type or an unknown choice is refused with a message that starts with the
// field's id. Callers must therefore keep the returned value, not the one they passed in.
std::expected<Value, std::string> Field::accept(const Value& value) const {
  using Out = std::expected<Value, std::string>;
  const auto mismatch = [&](std::string_view kind_name) -> Out {
    return std::unexpected(id + ": " + as_json(value) + " isn't a " + std::string(kind_name));
  };
  return std::visit(
      core::Overload{
          [&](const kind::Bool&) -> Out {
            if (const bool* b = std::get_if<bool>(&value)) return Value(*b);
            return mismatch("true or false");
          },
          [&](const kind::Whole& k) -> Out {
            std::int64_t w = 0;
            if (const auto* given = std::get_if<std::int64_t>(&value)) {
              // A double counts as whole when it has no fraction: 3.0 is taken as 3, while 3.5,
              // infinities and NaN are refused.
              w = *given;
            } else if (const auto* x = std::get_if<double>(&value); x && std::isfinite(*x) && std::trunc(*x) == *x) {
              // A plain cast of a double outside the range of std::int64_t is undefined behaviour,
              // so the conversion saturates first and the field's own bounds are applied
              // afterwards.
              w = core::saturate_cast<std::int64_t>(*x);
            } else {
              return mismatch("whole number");
            }
            return Value(std::max(k.min, std::min(w, k.max)));
          },
          [&](const kind::Number& k) -> Out {
            double x = 0;
            if (const auto* w = std::get_if<std::int64_t>(&value)) {
              // Integers beyond 2^53 may be rounded here, as a double can't hold them all.
              x = static_cast<double>(*w);
            } else if (const auto* given = std::get_if<double>(&value); given && std::isfinite(*given)) {
              x = *given;
            } else {
              return mismatch("number");
            }
            // With bounds 0 and 10, 12 becomes 10 and -1 becomes 0. NaN can't reach this point,
            // because isfinite turned it away above.
            return Value(std::fmax(k.min, std::fmin(x, k.max)));
          },
          [&](const kind::Choice& k) -> Out {
            const auto* t = std::get_if<std::string>(&value);
            if (t == nullptr) return mismatch("choice");
            // Compared with the stored `value` of each choice, byte for byte, and not with the
            // label a person sees.
            for (const auto& c : k.choices) {
              if (c.value == *t) return Value(*t);
            }
            return std::unexpected(id + ": \"" + text_of(*t) + "\" isn't one of its choices");
          },
          [&](const kind::Text& k) -> Out {
            const auto* t = std::get_if<std::string>(&value);
            if (t == nullptr) return mismatch("text");
            // Repaired before it is cut, so that truncate works on valid UTF-8.
            const std::string repaired = text_of(*t);
            return Value(std::string(core::utf8::truncate(repaired, k.max_chars)));
          },
      },
      kind);
}

std::vector<std::string> Field::choice_labels() const {
  std::vector<std::string> out;
  if (const auto* c = std::get_if<kind::Choice>(&kind)) {
    for (const auto& choice : c->choices) out.push_back(choice.label);
  }
  return out;
}

// A page with a known id replaces the old one in its place, so it keeps its position among pages
// of the same group.
void Schema::add_page(Page page) {
  for (auto& p : page_list) {
    if (p.id == page.id) {
      p = std::move(page);
      return;
    }
  }
  page_list.push_back(std::move(page));
}

// Ids stay unique: a field with a known id takes the old one's place, and of two with the same id
// in `list` the later one wins. The order of `fields` is also the order in which fields_on and
// sections_on give their results.
void Schema::add_fields(std::vector<Field> list) {
  for (auto& field : list) {
    auto it = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.id == field.id; });
    if (it != fields.end()) {
      *it = std::move(field);
    } else {
      fields.push_back(std::move(field));
    }
  }
}

void Schema::remove_field(std::string_view id) {
  std::erase_if(fields, [&](const Field& f) { return f.id == id; });
}

void Schema::set_help(std::string_view id, std::string help) {
  for (auto& f : fields) {
    if (f.id == id) {
      f.help = std::move(help);
      return;
    }
  }
}

// The pointer leads into the schema's own list, so use it before pages are added or replaced. The
// same goes for field() and changes to the fields.
const Page* Schema::page(std::string_view id) const {
  for (const auto& p : page_list) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

const Field* Schema::field(std::string_view id) const {
  for (const auto& f : fields) {
    if (f.id == id) return &f;
  }
  return nullptr;
}

std::vector<Page> Schema::pages() const {
  std::vector<Page> out = page_list;
  // The sort has to be stable: pages of one group then stay in the order they were added.
  std::stable_sort(out.begin(), out.end(), [](const Page& a, const Page& b) { return a.group < b.group; });
  return out;
}

std::vector<Field> Schema::fields_on(std::string_view page_id) const {
  std::vector<Field> out;
  for (const auto& f : fields) {
    if (f.page == page_id) out.push_back(f);
  }
  return out;
}

// Sections come in the order of their first field: fields in sections A, B, A give A, B.
std::vector<std::string> Schema::sections_on(std::string_view page_id) const {
  std::vector<std::string> out;
  for (const auto& f : fields) {
    if (f.page == page_id && std::find(out.begin(), out.end(), f.section) == out.end()) out.push_back(f.section);
  }
  return out;
}

// Finds pages and fields that contain every word of the query. When the page's own text has them
// all, all its fields are listed; otherwise each field is tried alone. The walk goes by page, so a
// field whose page isn't in the schema is never found.
std::vector<PageHits> Schema::search(std::string_view query) const {
  const std::vector<std::string> words = query_words(query);
  std::vector<PageHits> out;
  if (words.empty()) return out;
  for (const auto& p : pages()) {
    std::string page_text = p.title + " " + p.summary + " ";
    join_to(page_text, p.keywords);
    const bool page_matched = has_all(lower_text(page_text), words);

    PageHits hits{.fields = {}, .page = p.id, .page_matched = page_matched};
    for (const auto& f : fields_on(p.id)) {
      bool hit = page_matched;
      if (!hit) {
        // The page's title and keywords are included, so a query may name the page with one word
        // and the field with another. The parts are joined by spaces, and no query word contains
        // one, so a match can't run across two parts.
        std::string text = f.label + " " + f.help + " " + f.section + " " + p.title + " ";
        join_to(text, p.keywords);
        for (const auto& w : f.words) text += " " + w;
        for (const auto& label : f.choice_labels()) text += " " + label;
        hit = has_all(lower_text(text), words);
      }
      if (hit) hits.fields.push_back(f.id);
    }
    // A page that matched by its own text is reported even when it has no fields.
    if (page_matched || !hits.fields.empty()) out.push_back(std::move(hits));
  }
  return out;
}

Values Schema::defaults() const {
  Values out;
  for (const auto& f : fields) out.values.insert_or_assign(f.id, f.default_value.value());
  return out;
}

// Puts the page's fields back to their defaults and returns the ids it altered. A field with no
// stored value counts as altered, since it gains one; values of other pages stay as they are.
std::vector<std::string> Schema::restore_page(std::string_view page_id, Values& values) const {
  std::vector<std::string> changed;
  for (const auto& f : fields) {
    if (f.page != page_id) continue;
    Value d = f.default_value.value();
    // Equality covers the type held too, so an integer 3 differs from a default of 3.0 and is
    // replaced.
    if (auto current = values.get(f.id); current && *current == d) continue;
    values.values.insert_or_assign(f.id, std::move(d));
    changed.push_back(f.id);
  }
  return changed;
}

std::optional<Value> Values::get(std::string_view id) const {
  if (auto it = values.find(id); it != values.end()) return it->second;
  return std::nullopt;
}

// Gives true when the stored value changed, false when it stayed equal, and an error for an
// unknown id or a refused value, in which case nothing is altered. A first value for an id counts
// as a change even if it equals the default.
std::expected<bool, std::string> Values::set(const Schema& schema, std::string_view id, Value value) {
  const Field* field = schema.field(id);
  if (field == nullptr) return std::unexpected(std::string(id) + " isn't a setting");
  auto accepted = field->accept(value);
  if (!accepted) return std::unexpected(std::move(accepted.error()));
  auto it = values.find(id);
  if (it == values.end()) {
    values.emplace(std::string(id), std::move(*accepted));
    return true;
  }
  // Compared after accept has adjusted the value: with a maximum of 10 and 10 already stored,
  // setting 12 reports no change.
  const bool changed = !(it->second == *accepted);
  it->second = std::move(*accepted);
  return changed;
}

// This and the readers below don't consult the schema: a missing id, or a value of an unsuitable
// type, reads as false, empty text or zero, not as the field's default. Only whole() and number()
// convert, each accepting the other's type.
bool Values::boolean(std::string_view id) const {
  auto it = values.find(id);
  if (it == values.end()) return false;
  const bool* b = std::get_if<bool>(&it->second);
  return b != nullptr && *b;
}

std::string Values::text(std::string_view id) const {
  auto it = values.find(id);
  if (it == values.end()) return {};
  const auto* t = std::get_if<std::string>(&it->second);
  return t != nullptr ? *t : std::string();
}

std::int64_t Values::whole(std::string_view id) const {
  auto it = values.find(id);
  if (it == values.end()) return 0;
  if (const auto* w = std::get_if<std::int64_t>(&it->second)) return *w;
  if (const auto* x = std::get_if<double>(&it->second)) return core::saturate_cast<std::int64_t>(*x);
  return 0;
}

double Values::number(std::string_view id) const {
  auto it = values.find(id);
  if (it == values.end()) return 0.0;
  if (const auto* x = std::get_if<double>(&it->second)) return *x;
  if (const auto* w = std::get_if<std::int64_t>(&it->second)) return static_cast<double>(*w);
  return 0.0;
}

// Walks both maps side by side, relying on both being sorted by key. An id held by only one side
// counts as changed: {a:1, b:2} against {b:3, c:4} gives a, b, c. The result is sorted and has no
// duplicates.
std::vector<std::string> Values::changed_from(const Values& other) const {
  std::vector<std::string> out;
  auto a = values.begin();
  auto b = other.values.begin();
  while (a != values.end() || b != other.values.end()) {
    // The end checks come first in each condition, so neither iterator is read once it has reached
    // its end.
    if (b == other.values.end() || (a != values.end() && a->first < b->first)) {
      out.push_back((a++)->first);
    } else if (a == values.end() || b->first < a->first) {
      out.push_back((b++)->first);
    } else {
      if (!(a->second == b->second)) out.push_back(a->first);
      ++a;
      ++b;
    }
  }
  return out;
}

core::json::Value Values::to_json() const {
  // std::map orders std::string keys bytewise, which is the stored order.
  std::map<std::string, core::json::Value> merged;
  for (const auto& [key, text] : extra) {
    auto parsed = core::json::parse(text, core::json::Duplicates::KeepLast);
    // An entry that is not JSON is kept as the text it holds rather than dropped.
    merged.insert_or_assign(key, parsed ? sorted(std::move(*parsed)) : core::json::Value(text_of(text)));
  }
  // Runs after `extra`, so when both hold the same key the set value replaces the extra one.
  for (const auto& [key, value] : values) {
    core::json::Value v = std::visit(core::Overload{
                                   [](bool b) { return core::json::Value(b); },
                                   [](std::int64_t w) { return core::json::Value(w); },
                                   [](double x) { return std::isfinite(x) ? core::json::Value(x) : core::json::Value(nullptr); },
                                   [](const std::string& t) { return core::json::Value(t); },
                               },
                               value);
    merged.insert_or_assign(key, std::move(v));
  }
  core::json::Value out = core::json::Value::object();
  for (auto& [key, v] : merged) out[key] = std::move(v);
  return out;
}

// The whole text is built before the disk is touched, so an exception from to_json or write
// becomes a failed status and leaves an existing file as it was. write_atomic then creates a
// missing folder, follows a symbolic link to its target and keeps the permission bits of the file
// it replaces.
core::Status Values::save(const std::filesystem::path& path) const {
  std::string text;
  try {
    text = core::json::write(to_json(), core::json::Layout::Pretty);
  } catch (const std::exception& e) {
    return core::fail_with(std::string("couldn't write the settings: ") + e.what());
  }
  return write_atomic(path, text);
}

}  // namespace zorl::product::prefs
