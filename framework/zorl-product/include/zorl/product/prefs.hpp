// The data side of the preferences: a schema of pages and settings (text, kind,
// limits, default, how each is shown) and the stored values, checked against it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zorl/core/error.hpp"
#include "zorl/core/json.hpp"

namespace zorl::product::prefs {

// A stored value. Alternatives in tag order: Bool, Whole, Number, Text. Equal when the
// alternative and the contents are equal; a NaN number equals nothing.
using Value = std::variant<bool, std::int64_t, double, std::string>;

// Sort key of a page: pages are listed by ascending group, in insertion order within one.
using Group = std::uint8_t;

enum class Control : std::uint8_t {
  Auto = 0,       // the window's standard control for the kind
  Check = 1,      // a yes-or-no drawn as a check box instead of a switch
  Segmented = 2,  // a choice drawn with its choices side by side
  Slider = 4,     // a whole or a number drawn as a slider
  Custom = 6,     // drawn by the host's own field drawer
};

enum class Shown : std::uint8_t {
  Always = 0,
  IfFlagA = 1,      // only while the host's first condition flag is set
  UnlessFlagB = 2,  // only while the host's second condition flag is clear
};

struct Choice {
  std::string value;  // what is stored
  std::string label;  // what is shown
  friend bool operator==(const Choice&, const Choice&) = default;
};

// The kinds of setting, in tag order.
namespace kind {
struct Bool {
  friend bool operator==(const Bool&, const Bool&) = default;
};
struct Whole {
  std::int64_t min = 0;
  std::int64_t max = 0;
  std::int64_t step = 1;
  std::optional<std::string> unit;
  friend bool operator==(const Whole&, const Whole&) = default;
};
struct Number {
  std::uint8_t decimals = 0;  // digits shown after the point
  double min = 0;
  double max = 0;
  double step = 1;
  std::optional<std::string> unit;
  friend bool operator==(const Number&, const Number&) = default;
};
struct Choice {
  std::vector<prefs::Choice> choices;
  friend bool operator==(const Choice&, const Choice&) = default;
};
struct Text {
  std::size_t max_chars = 0;  // Unicode scalar values
  friend bool operator==(const Text&, const Text&) = default;
};
}  // namespace kind

using FieldKind = std::variant<kind::Bool, kind::Whole, kind::Number, kind::Choice, kind::Text>;

// A setting's default. Alternatives in tag order: Bool, Whole, Number, Choice, Text.
struct Def {
  struct Choice {
    std::string value;
    friend bool operator==(const Choice&, const Choice&) = default;
  };
  struct Text {
    std::string value;
    friend bool operator==(const Text&, const Text&) = default;
  };
  std::variant<bool, std::int64_t, double, Choice, Text> data;

  // Made in prefs.cpp: making, copying and dropping the variant is costly to compile,
  // and every unit that reads the schema would make them again.
  Def();
  Def(const Def&);
  Def(Def&&) noexcept;
  Def& operator=(const Def&);
  Def& operator=(Def&&) noexcept;
  ~Def();

  static Def boolean(bool v);
  static Def whole(std::int64_t v);
  static Def number(double v);
  static Def choice(std::string v);
  static Def text(std::string v);

  // Bool, Whole and Number keep their alternative; Choice and Text become Text.
  Value value() const;
  friend bool operator==(const Def&, const Def&) = default;
};

struct Page {
  std::string id;  // lower snake case: "appearance"
  std::string title;
  std::string icon;  // "prefs_" + id in the framework's pages
  std::string summary;
  std::vector<std::string> keywords;
  Group group = 0;
  friend bool operator==(const Page&, const Page&) = default;
};

struct Field {
  std::string id;  // page id, ".", name: "appearance.ui_scale"
  std::string label;
  std::string help;
  std::string page;
  std::string section;
  std::vector<std::string> words;  // extra search words
  FieldKind kind;
  Def default_value;  // the value before the user sets one
  Control control = Control::Auto;
  Shown shown_when = Shown::Always;
  bool on_release = false;  // a slider commits on release, not while dragging

  // The value to store for `value`, or the message saying why it doesn't fit.
  std::expected<Value, std::string> accept(const Value& value) const;
  // The labels of its choices, in order; empty for other kinds.
  std::vector<std::string> choice_labels() const;
  friend bool operator==(const Field&, const Field&) = default;
};

struct PageHits {
  std::vector<std::string> fields;  // the hits, in schema order
  std::string page;
  bool page_matched = false;
  friend bool operator==(const PageHits&, const PageHits&) = default;
};

struct Values;

struct Schema {
  std::vector<Page> page_list;  // insertion order; `pages()` gives the display order
  std::vector<Field> fields;

  // Replace an entry of the same id in place, else append.
  void add_page(Page page);
  void add_fields(std::vector<Field> list);
  void remove_field(std::string_view id);
  void set_help(std::string_view id, std::string help);

  // The first entry with the id, or nullptr.
  const Page* page(std::string_view id) const;
  const Field* field(std::string_view id) const;

  // By ascending group, stable.
  std::vector<Page> pages() const;
  std::vector<Field> fields_on(std::string_view page_id) const;
  // Distinct sections of the page's fields, in order of first appearance.
  std::vector<std::string> sections_on(std::string_view page_id) const;
  // Every word of the query (split at Unicode white space, lower-cased) must occur in
  // the page's or the field's text; a matching page hits all its fields.
  std::vector<PageHits> search(std::string_view query) const;

  Values defaults() const;
  // Puts the page's fields back to their defaults; the ids whose value was missing or
  // different, in schema order.
  std::vector<std::string> restore_page(std::string_view page_id, Values& values) const;
};

struct Values {
  std::map<std::string, Value, std::less<>> values;
  // Further entries kept with the settings, as compact JSON texts by key; the code that
  // reads stored values fills it and `to_json` writes it back.
  std::map<std::string, std::string, std::less<>> extra;

  std::optional<Value> get(std::string_view id) const;
  // Whether the stored value changed, or the message when the id or value doesn't fit
  // (then nothing changes).
  std::expected<bool, std::string> set(const Schema& schema, std::string_view id, Value value);

  bool boolean(std::string_view id) const;        // false unless a stored boolean
  std::string text(std::string_view id) const;    // "" unless a stored text
  std::int64_t whole(std::string_view id) const;  // a number toward zero, saturated; NaN gives 0
  double number(std::string_view id) const;       // a whole converted; 0.0 otherwise

  // Keys of `values` present in either set whose values differ, ascending.
  std::vector<std::string> changed_from(const Values& other) const;

  // `extra`, then every value over it, as one object with keys in byte order (at every
  // depth: objects kept in `extra` are reordered too).
  core::json::Value to_json() const;
  // Pretty, keys in byte order, no final line feed; replaced atomically.
  core::Status save(const std::filesystem::path& path) const;
};

// What a picker's result means as an update: nothing when no choice was made, an
// explicit empty choice for the empty entry, else the value.
template <class T>
std::optional<std::optional<T>> chosen(bool made, bool to_none, T value) {
  if (!made) return std::nullopt;
  if (to_none) return std::optional<std::optional<T>>(std::in_place);
  return std::optional<T>(std::move(value));
}

}  // namespace zorl::product::prefs
