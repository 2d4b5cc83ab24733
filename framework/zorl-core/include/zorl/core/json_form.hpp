// The JSON record layer: how a C++ record, enumeration or tagged variant is written
// and read. A record declares its form once, as a table of fields; that table drives
// writing (declared key order, omit rules) and both reading paths, so the record and
// its stored form cannot drift apart.
//
//   template <> struct zorl::core::json::Form<Pt> : Record<Pt> {
//     static constexpr auto fields = std::tuple{field("x", &Pt::x), field("y", &Pt::y)};
//   };
//
// Include this header only from the .cpp files that define forms and instantiate the
// entry points of roots (and from the "*_form.hpp" headers that declare forms): it brings
// in the whole JSON library. Everyone else calls the entry points through json.hpp.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "zorl/core/json.hpp"

namespace zorl::core::json {

// What a form written against a parsed value is told about the reading.
struct ReadContext {
  KeyOrder order = KeyOrder::AsGiven;
};

// The form of a type: specialise with static `write(Value&, const T&)` and
// `read(Reader&, T&) -> Status`, usually by deriving from Record, Enum or Variant below.
// A form may also give `stream(Writer&, const T&)`, which writes the same text with no
// value built in between; a form without it is streamed by building its value first.
// A form may read from a parsed value instead, `read(const Value&, T&, const
// ReadContext&)`; text is then parsed into a value for it.
template <class T, class Enable = void>
struct Form;

template <class T>
concept ReadsCursor = requires(Reader& in, T& v) {
  { Form<T>::read(in, v) } -> std::same_as<Status>;
};

template <class T>
concept ReadsParsed = requires(const Value& in, T& v, const ReadContext& ctx) {
  { Form<T>::read(in, v, ctx) } -> std::same_as<Status>;
};

template <class T>
concept HasForm = requires(Value& out, const T& cv) { Form<T>::write(out, cv); } && (ReadsCursor<T> || ReadsParsed<T>);

template <class T>
concept Streams = requires(Writer& w, const T& cv) { Form<T>::stream(w, cv); };

// ---- the reader's error sentences ----

// How a JSON value is named in an error: string "x", number 1.5, boolean true, null, a list, an object.
std::string describe(const Value& value);
std::string describe_string(std::string_view text);
// "invalid type: <described>, expected <expected>" and "invalid value: ...".
Error type_error(std::string_view described, std::string_view expected);
Error value_error(std::string_view described, std::string_view expected);
Error invalid_type(const Value& got, std::string_view expected);
Error invalid_value(const Value& got, std::string_view expected);
// The value at the cursor, or the scalar just taken from it.
Error invalid_type(Reader& at, std::string_view expected);
Error invalid_value(Reader& at, std::string_view expected);
Error invalid_length(std::size_t got, std::size_t expected);
// The same for the array form of a named record: "... expected struct Name with N elements".
Error invalid_length(std::size_t got, std::string_view record, std::size_t fields);
Error missing_field(std::string_view key);
Error duplicate_field(std::string_view key);
Error unknown_variant(std::string_view name, std::span<const std::string_view> accepted);

// The items of an object in the order the context asks for.
std::vector<const Value::object_t::value_type*> object_items(const Value& object, KeyOrder order);

// ---- entry points (declared in json.hpp) ----

template <class T>
Value to_value(const T& v) {
  Value out;
  write_value(out, v);
  return out;
}

template <class T>
void stream_value(Writer& w, const T& v) {
  static_assert(HasForm<T>, "a type without a JSON form");
  if constexpr (Streams<T>) {
    Form<T>::stream(w, v);
  } else {
    w.value(to_value(v));
  }
}

template <class T>
std::string to_text(const T& v, Layout layout, NonFinite non_finite) {
  std::string out;
  Writer w(out, layout, non_finite);
  stream_value(w, v);
  return out;
}

template <class T>
Status read_value(Reader& in, T& out) {
  static_assert(HasForm<T>, "a type without a JSON form");
  if constexpr (ReadsCursor<T>) {
    return Form<T>::read(in, out);
  } else {
    const Value v = in.value();
    return Form<T>::read(v, out, ReadContext{in.order()});
  }
}

// Reads one value of type T from a parsed value, for forms written against one.
template <class T>
Status read_value(const Value& in, T& out, const ReadContext& ctx) {
  Reader cursor(in, ctx.order);
  return read_value(cursor, out);
}

// Whether what the writer writes for v (non-finite numbers as 0, text repaired to UTF-8)
// reads back: the reader's refusals that a written value can meet, with the reader's
// messages, in the order a document read meets them. A form with its own read checks
// says so in its own `storable`.
template <class T>
Status storable(const T& v) {
  static_assert(requires { { Form<T>::storable(v) } -> std::same_as<Status>; },
                "a form that does not say whether its values read back");
  return Form<T>::storable(v);
}

template <class T>
Result<T> from_value(const Value& in, KeyOrder order) {
  Reader cursor(in, order);
  T out{};
  if (auto st = read_value(cursor, out); !st) return std::unexpected(st.error());
  return out;
}

// Text is read by the quick pass; only when it gives up are the text's own faults
// looked for, and then the exact pass gives the reader's first error.
template <class T>
Result<T> read_text(std::string_view text, Duplicates duplicates) {
  {
    Reader quick(text, duplicates, Reader::Pass::Quick);
    T out{};
    if (read_value(quick, out) && quick.finish()) return out;
  }
  if (auto checked = check_text(text, duplicates); !checked) return std::unexpected(checked.error());
  Reader exact(text, duplicates, Reader::Pass::Exact);
  T out{};
  if (auto st = read_value(exact, out); !st) return std::unexpected(st.error());
  return out;
}

template <class T>
Result<T> from_text(std::string_view text) {
  return read_text<T>(text, Duplicates::Reject);
}

template <class T>
Result<T> from_document(std::string_view text) {
  return read_text<T>(text, Duplicates::KeepLast);
}

template <class T>
void write_value(Value& out, const T& v) {
  static_assert(HasForm<T>, "a type without a JSON form");
  Form<T>::write(out, v);
}

// Whether form F writes with `base` (the write of the base it derives from): the base's
// stream is only right for a form that did not replace the write.
template <class F, class T>
constexpr bool writes_as(void (*base)(Value&, const T&)) {
  return static_cast<void (*)(Value&, const T&)>(&F::write) == base;
}

// ---- records ----

template <class T, class M>
struct Field {
  std::string_view key;
  M T::* member;
  bool required = true;
  bool (*skip)(const M&) = nullptr;  // left out of the written form when this says so

  // A missing key keeps the value the read started from (see Record::start).
  constexpr Field optional() const {
    Field f = *this;
    f.required = false;
    return f;
  }
  // Left out when the predicate holds; such a key is optional on reading.
  constexpr Field omit_if(bool (*pred)(const M&)) const {
    Field f = optional();
    f.skip = pred;
    return f;
  }
  constexpr Field omit_empty() const {
    return omit_if([](const M& v) { return v.empty(); });
  }
  constexpr Field omit_none() const {
    return omit_if([](const M& v) { return !v.has_value(); });
  }
  constexpr Field omit_false() const {
    return omit_if([](const M& v) { return !v; });
  }
};

template <class T, class M>
constexpr Field<T, M> field(std::string_view key, M T::* member) {
  return Field<T, M>{key, member};
}

// Base of a record's form. The derived Form<T> lists `fields`; it may also give
// `static T defaults()`, the value a read starts from (default: T{}), which is what a
// missing optional key or a short array leaves in place, and `static constexpr
// std::string_view name`, which length errors of the array form then name.
template <class T>
struct Record {
  static Error length_error(std::size_t got, std::size_t fields) {
    if constexpr (requires { Form<T>::name; }) {
      return invalid_length(got, Form<T>::name, fields);
    } else {
      return invalid_length(got, fields);
    }
  }

  static T start() {
    if constexpr (requires { Form<T>::defaults(); }) {
      return Form<T>::defaults();
    } else {
      return T{};
    }
  }

  static void write(Value& out, const T& v) {
    out = Value::object();
    auto& obj = out.get_ref<Value::object_t&>();
    obj.reserve(std::tuple_size_v<std::remove_cvref_t<decltype(Form<T>::fields)>>);
    std::apply(
        [&](const auto&... f) {
          (
              [&] {
                const auto& m = v.*(f.member);
                if (f.skip != nullptr && f.skip(m)) return;
                Value child;
                write_value(child, m);
                obj.emplace_back(std::string(f.key), std::move(child));
              }(),
              ...);
        },
        Form<T>::fields);
  }

  static void stream(Writer& w, const T& v) {
    static_assert(writes_as<Form<T>, T>(&Record::write), "a record form that writes by hand must stream by hand too");
    w.begin_object();
    std::apply(
        [&](const auto&... f) {
          (
              [&] {
                const auto& m = v.*(f.member);
                if (f.skip != nullptr && f.skip(m)) return;
                w.key(f.key);
                stream_value(w, m);
              }(),
              ...);
        },
        Form<T>::fields);
    w.end_object();
  }

  static Status read(Reader& in, T& out) {
    constexpr std::size_t n = std::tuple_size_v<std::remove_cvref_t<decltype(Form<T>::fields)>>;
    static_assert(n <= 128, "a record of more than 128 fields");
    T tmp = start();
    const ValueKind kind = in.kind();
    if (kind == ValueKind::Array) {
      const auto known = in.size();
      if (known && *known > n) return std::unexpected(length_error(*known, n));
      in.begin_array();
      std::size_t i = 0;
      while (in.next_element()) {
        if (i == n) return std::unexpected(length_error(i + 1, n));
        if (auto st = table().read[i](in, tmp); !st) return st;
        ++i;
      }
      for (std::size_t j = i; j < n; ++j) {
        if (table().required[j]) return std::unexpected(length_error(known ? *known : i, n));
      }
      out = std::move(tmp);
      return {};
    }
    if (kind != ValueKind::Object) return std::unexpected(invalid_type(in, "an object"));
    in.begin_object();
    std::bitset<128> seen;
    std::size_t hint = 0;
    std::string_view key;
    while (in.next_key(key)) {
      const std::size_t i = find(key, hint);
      if (i == n) continue;  // an unknown key: skipped by the next step
      seen.set(i);
      hint = i + 1;
      if (auto st = table().read[i](in, tmp); !st) return st;
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (table().required[i] && !seen.test(i)) return std::unexpected(missing_field(table().keys[i]));
    }
    out = std::move(tmp);
    return {};
  }

  static Status storable(const T& v) {
    static constexpr auto checks = make_checks(std::make_index_sequence<count>{});
    for (const std::size_t i : table().by_key) {
      if (auto st = checks[i](v); !st) return st;
    }
    return {};
  }

 private:
  static constexpr std::size_t count = std::tuple_size_v<std::remove_cvref_t<decltype(Form<T>::fields)>>;

  // The fields as tables: keys, whether each is required, and one reader per field.
  struct Table {
    std::array<std::string_view, count> keys;
    std::array<bool, count> required;
    std::array<Status (*)(Reader&, T&), count> read;
    std::array<std::size_t, count> by_key;  // field indexes in byte order of their keys
  };

  template <std::size_t I>
  static Status field_storable(const T& t) {
    const auto& f = std::get<I>(Form<T>::fields);
    const auto& m = t.*(f.member);
    if (f.skip != nullptr && f.skip(m)) return {};
    return json::storable(m);
  }

  template <std::size_t N>
  static constexpr std::array<std::size_t, N> sorted_by_key(const std::array<std::string_view, N>& keys) {
    std::array<std::size_t, N> order{};
    for (std::size_t i = 0; i < N; ++i) order[i] = i;
    for (std::size_t i = 1; i < N; ++i) {
      for (std::size_t j = i; j > 0 && keys[order[j]] < keys[order[j - 1]]; --j) std::swap(order[j], order[j - 1]);
    }
    return order;
  }

  template <std::size_t... I>
  static constexpr Table make_table(std::index_sequence<I...>) {
    constexpr std::array<std::string_view, count> keys{std::get<I>(Form<T>::fields).key...};
    return Table{
        keys,
        {std::get<I>(Form<T>::fields).required...},
        {+[](Reader& in, T& t) -> Status { return read_value(in, t.*(std::get<I>(Form<T>::fields).member)); }...},
        sorted_by_key(keys),
    };
  }

  // One check per field; a field left out of the text passes.
  template <std::size_t... I>
  static constexpr auto make_checks(std::index_sequence<I...>) {
    return std::array<Status (*)(const T&), sizeof...(I)>{&field_storable<I>...};
  }

  static const Table& table() {
    static constexpr Table t = make_table(std::make_index_sequence<count>{});
    return t;
  }

  // The field of a key, looked for from `hint` on (files hold keys in declared order),
  // or `count` for a key the record does not know.
  static std::size_t find(std::string_view key, std::size_t hint) {
    const auto& keys = table().keys;
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t i = (hint + k) % count;
      if (keys[i] == key) return i;
    }
    return count;
  }
};

// ---- enumerations without content ----

// Base of the form of an enum whose values run 0..N-1; the derived Form<E> lists
// `names` in value order. Written as the name; read from the name or {"Name": null}.
template <class E>
struct Enum {
  static void write(Value& out, const E& v) {
    const auto& names = Form<E>::names;
    const auto i = static_cast<std::size_t>(v);
    out = i < names.size() ? std::string(names[i]) : std::string();
  }

  static void stream(Writer& w, const E& v) {
    static_assert(writes_as<Form<E>, E>(&Enum::write), "an enum form that writes by hand must stream by hand too");
    const auto& names = Form<E>::names;
    const auto i = static_cast<std::size_t>(v);
    w.string(i < names.size() ? names[i] : std::string_view());
  }

  // A value outside the names is written as "", which no reader takes.
  static Status storable(const E& v) {
    const auto& names = Form<E>::names;
    if (static_cast<std::size_t>(v) < names.size()) return {};
    return std::unexpected(unknown_variant("", names));
  }

  static Status read(Reader& in, E& out) {
    const auto& names = Form<E>::names;
    std::string name;
    const ValueKind kind = in.kind();
    if (kind == ValueKind::String) {
      name = in.string();
    } else if (kind == ValueKind::Object) {
      if (const auto known = in.size(); known && *known != 1) return std::unexpected(invalid_type(in, "a variant name"));
      in.begin_object();
      std::string_view key;
      if (!in.next_key(key)) return std::unexpected(type_error("an object", "a variant name"));
      name = key;
      if (in.kind() != ValueKind::Null) return std::unexpected(invalid_type(in, "null"));
      in.skip();
      if (in.next_key(key)) return std::unexpected(type_error("an object", "a variant name"));
    } else {
      return std::unexpected(invalid_type(in, "a variant name"));
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) {
        out = static_cast<E>(i);
        return {};
      }
    }
    return std::unexpected(unknown_variant(name, names));
  }
};

// ---- tagged variants ----

// Base of the form of a std::variant; the derived Form<V> lists `names`, one per
// alternative. An empty alternative is a unit variant, written as its name; any other
// is written as {"Name": content}, the content in the alternative's own form.
template <class V>
struct Variant {
  template <std::size_t I>
  using Alt = std::variant_alternative_t<I, V>;

  static void write(Value& out, const V& v) {
    const auto& names = Form<V>::names;
    std::visit(
        [&](const auto& alt) {
          using A = std::remove_cvref_t<decltype(alt)>;
          const std::string name(names[v.index()]);
          if constexpr (std::is_empty_v<A>) {
            out = name;
          } else {
            Value content;
            write_value(content, alt);
            out = Value::object();
            out.get_ref<Value::object_t&>().emplace_back(name, std::move(content));
          }
        },
        v);
  }

  static void stream(Writer& w, const V& v) {
    static_assert(writes_as<Form<V>, V>(&Variant::write), "a variant form that writes by hand must stream by hand too");
    const auto& names = Form<V>::names;
    std::visit(
        [&](const auto& alt) {
          using A = std::remove_cvref_t<decltype(alt)>;
          if constexpr (std::is_empty_v<A>) {
            w.string(names[v.index()]);
          } else {
            w.begin_object();
            w.key(names[v.index()]);
            stream_value(w, alt);
            w.end_object();
          }
        },
        v);
  }

  static Status storable(const V& v) {
    return std::visit(
        [](const auto& alt) -> Status {
          if constexpr (std::is_empty_v<std::remove_cvref_t<decltype(alt)>>) {
            return {};
          } else {
            return json::storable(alt);
          }
        },
        v);
  }

  static Status read(Reader& in, V& out) {
    const auto& names = Form<V>::names;
    const ValueKind kind = in.kind();
    std::string name;
    if (kind == ValueKind::String) {
      name = in.string();
      const std::size_t index = index_of(name);
      if (index == names.size()) return std::unexpected(unknown_variant(name, names));
      return read_alt(index, in, nullptr, out, std::make_index_sequence<std::variant_size_v<V>>{});
    }
    if (kind != ValueKind::Object) return std::unexpected(invalid_type(in, "a variant name or an object with one key"));
    if (const auto known = in.size(); known && *known != 1) {
      return std::unexpected(invalid_type(in, "a variant name or an object with one key"));
    }
    in.begin_object();
    std::string_view key;
    if (!in.next_key(key)) return std::unexpected(type_error("an object", "a variant name or an object with one key"));
    name = key;
    const std::size_t index = index_of(name);
    if (index == names.size()) return std::unexpected(unknown_variant(name, names));
    V tmp;
    if (auto st = read_alt(index, in, &key, tmp, std::make_index_sequence<std::variant_size_v<V>>{}); !st) return st;
    if (in.next_key(key)) return std::unexpected(type_error("an object", "a variant name or an object with one key"));
    out = std::move(tmp);
    return {};
  }

 private:
  static std::size_t index_of(std::string_view name) {
    const auto& names = Form<V>::names;
    std::size_t index = names.size();
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) index = i;
    }
    return index;
  }

  // `content` is null for a bare name, which the cursor has already taken.
  template <std::size_t... I>
  static Status read_alt(std::size_t index, Reader& in, const std::string_view* content, V& out,
                         std::index_sequence<I...>) {
    Status st;
    (void)((I == index ? (st = read_one<I>(in, content != nullptr, out), true) : false) || ...);
    return st;
  }

  template <std::size_t I>
  static Status read_one(Reader& in, bool has_content, V& out) {
    using A = Alt<I>;
    if constexpr (std::is_empty_v<A>) {
      if (has_content) {
        if (in.kind() != ValueKind::Null) return std::unexpected(invalid_type(in, "null"));
        in.skip();
      }
      out.template emplace<I>();
      return {};
    } else {
      if (!has_content) return std::unexpected(invalid_type(in, "an object with one key"));
      A a{};
      if (auto st = read_value(in, a); !st) return st;
      out.template emplace<I>(std::move(a));
      return {};
    }
  }
};

// ---- values stored in the form of another type ----

// Base of the form of a type written and read exactly as another type `Rep`, errors
// included: a strong number as the plain number, a colour as its list of channels.
// The derived Form<T> gives `static Rep stored(const T&)` and `static T restored(Rep)`.
template <class T, class Rep>
struct StoredAs {
  static void write(Value& out, const T& v) { write_value(out, Form<T>::stored(v)); }

  static void stream(Writer& w, const T& v) {
    static_assert(writes_as<Form<T>, T>(&StoredAs::write), "a stored-as form that writes by hand must stream by hand too");
    stream_value(w, Form<T>::stored(v));
  }

  static Status storable(const T& v) { return json::storable(Form<T>::stored(v)); }

  static Status read(Reader& in, T& out) {
    Rep rep{};
    if (auto st = read_value(in, rep); !st) return st;
    out = Form<T>::restored(std::move(rep));
    return {};
  }
};

// ---- forms of the standard types ----

template <>
struct Form<bool> {
  static void write(Value& out, bool v);
  static void stream(Writer& w, bool v);
  static Status read(Reader& in, bool& out);
  static Status storable(const bool&) { return {}; }
};

template <>
struct Form<double> {
  static void write(Value& out, double v);
  static void stream(Writer& w, double v);
  static Status read(Reader& in, double& out);
  static Status storable(const double&) { return {}; }
};

// A float is written in the shortest form of the float itself (0.8, not 0.800000011920929).
template <>
struct Form<float> {
  static void write(Value& out, float v);
  static void stream(Writer& w, float v);
  static Status read(Reader& in, float& out);
  static Status storable(const float&) { return {}; }
};

template <>
struct Form<std::string> {
  static void write(Value& out, const std::string& v);
  static void stream(Writer& w, const std::string& v);
  static Status read(Reader& in, std::string& out);
  static Status storable(const std::string&) { return {}; }
};

template <>
struct Form<Value> {
  static void write(Value& out, const Value& v) { out = v; }
  static void stream(Writer& w, const Value& v) { w.value(v); }
  static Status storable(const Value&) { return {}; }
  static Status read(const Value& in, Value& out, const ReadContext&) {
    out = in;
    return {};
  }
};

// Reads a whole number within [lo, hi]; floats are refused even when integral.
Status read_integer(Reader& in, std::int64_t lo, std::uint64_t hi, std::int64_t& as_signed,
                    std::uint64_t& as_unsigned);

template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
struct Form<I> {
  static void write(Value& out, I v) {
    if constexpr (std::is_signed_v<I>) {
      out = static_cast<std::int64_t>(v);
    } else {
      out = static_cast<std::uint64_t>(v);
    }
  }
  static void stream(Writer& w, I v) {
    if constexpr (std::is_signed_v<I>) {
      w.integer(static_cast<std::int64_t>(v));
    } else {
      w.unsigned_integer(static_cast<std::uint64_t>(v));
    }
  }
  static Status storable(I) { return {}; }
  static Status read(Reader& in, I& out) {
    std::int64_t s = 0;
    std::uint64_t u = 0;
    auto st = read_integer(in, static_cast<std::int64_t>(std::numeric_limits<I>::min()),
                           static_cast<std::uint64_t>(std::numeric_limits<I>::max()), s, u);
    if (!st) return st;
    if constexpr (std::is_signed_v<I>) {
      out = static_cast<I>(s);
    } else {
      out = static_cast<I>(u);
    }
    return {};
  }
};

template <HasForm T>
struct Form<std::optional<T>> {
  static void write(Value& out, const std::optional<T>& v) {
    if (v) {
      write_value(out, *v);
    } else {
      out = nullptr;
    }
  }
  static void stream(Writer& w, const std::optional<T>& v) {
    if (v) {
      stream_value(w, *v);
    } else {
      w.null();
    }
  }
  static Status storable(const std::optional<T>& v) { return v ? json::storable(*v) : Status{}; }
  static Status read(Reader& in, std::optional<T>& out) {
    if (in.kind() == ValueKind::Null) {
      in.skip();
      out.reset();
      return {};
    }
    T v{};
    if (auto st = read_value(in, v); !st) return st;
    out = std::move(v);
    return {};
  }

};

template <HasForm T, class A>
struct Form<std::vector<T, A>> {
  static void write(Value& out, const std::vector<T, A>& v) {
    out = Value::array();
    auto& arr = out.get_ref<Value::array_t&>();
    arr.reserve(v.size());
    for (const auto& e : v) {
      Value child;
      write_value(child, e);
      arr.push_back(std::move(child));
    }
  }
  static void stream(Writer& w, const std::vector<T, A>& v) {
    w.begin_array();
    for (const auto& e : v) stream_value(w, e);
    w.end_array();
  }
  static Status storable(const std::vector<T, A>& v) {
    for (const auto& e : v) {
      if (auto st = json::storable(e); !st) return st;
    }
    return {};
  }
  static Status read(Reader& in, std::vector<T, A>& out) {
    if (in.kind() != ValueKind::Array) return std::unexpected(invalid_type(in, "a list"));
    std::vector<T, A> tmp;
    if (const auto known = in.size()) tmp.reserve(*known);
    in.begin_array();
    while (in.next_element()) {
      if constexpr (std::is_same_v<T, bool>) {
        bool v = false;  // a vector<bool> holds no element to read into
        if (auto st = read_value(in, v); !st) return st;
        tmp.push_back(v);
      } else {
        if (auto st = read_value(in, tmp.emplace_back()); !st) return st;
      }
    }
    out = std::move(tmp);
    return {};
  }

};

template <HasForm T, std::size_t N>
struct Form<std::array<T, N>> {
  static void write(Value& out, const std::array<T, N>& v) {
    out = Value::array();
    out.get_ref<Value::array_t&>().reserve(N);
    for (const auto& e : v) {
      Value child;
      write_value(child, e);
      out.push_back(std::move(child));
    }
  }
  static void stream(Writer& w, const std::array<T, N>& v) {
    w.begin_array();
    for (const auto& e : v) stream_value(w, e);
    w.end_array();
  }
  static Status storable(const std::array<T, N>& v) {
    for (const auto& e : v) {
      if (auto st = json::storable(e); !st) return st;
    }
    return {};
  }
  static Status read(Reader& in, std::array<T, N>& out) {
    if (in.kind() != ValueKind::Array) return std::unexpected(invalid_type(in, "a list"));
    if (const auto known = in.size(); known && *known != N) return std::unexpected(invalid_length(*known, N));
    std::array<T, N> tmp{};
    in.begin_array();
    std::size_t i = 0;
    while (in.next_element()) {
      if (i == N) return std::unexpected(invalid_length(i + 1, N));
      if (auto st = read_value(in, tmp[i]); !st) return st;
      ++i;
    }
    if (i != N) return std::unexpected(invalid_length(i, N));
    out = std::move(tmp);
    return {};
  }

};

template <HasForm A, HasForm B>
struct Form<std::pair<A, B>> {
  static void write(Value& out, const std::pair<A, B>& v) {
    Value a, b;
    write_value(a, v.first);
    write_value(b, v.second);
    out = Value::array({std::move(a), std::move(b)});
  }
  static void stream(Writer& w, const std::pair<A, B>& v) {
    w.begin_array();
    stream_value(w, v.first);
    stream_value(w, v.second);
    w.end_array();
  }
  static Status storable(const std::pair<A, B>& v) {
    if (auto st = json::storable(v.first); !st) return st;
    return json::storable(v.second);
  }
  static Status read(Reader& in, std::pair<A, B>& out) {
    if (in.kind() != ValueKind::Array) return std::unexpected(invalid_type(in, "a list"));
    if (const auto known = in.size(); known && *known != 2) return std::unexpected(invalid_length(*known, 2));
    std::pair<A, B> tmp{};
    in.begin_array();
    std::size_t i = 0;
    while (in.next_element()) {
      Status st;
      if (i == 0) {
        st = read_value(in, tmp.first);
      } else if (i == 1) {
        st = read_value(in, tmp.second);
      } else {
        st = std::unexpected(invalid_length(i + 1, 2));
      }
      if (!st) return st;
      ++i;
    }
    if (i != 2) return std::unexpected(invalid_length(i, 2));
    out = std::move(tmp);
    return {};
  }

};

// A map with text keys: an object, keys written in the map's (byte) order.
template <HasForm T, class C, class A>
struct Form<std::map<std::string, T, C, A>> {
  static void write(Value& out, const std::map<std::string, T, C, A>& v) {
    out = Value::object();
    auto& obj = out.get_ref<Value::object_t&>();
    obj.reserve(v.size());
    for (const auto& [k, e] : v) {
      Value child;
      write_value(child, e);
      obj.emplace_back(k, std::move(child));
    }
  }
  static void stream(Writer& w, const std::map<std::string, T, C, A>& v) {
    w.begin_object();
    for (const auto& [k, e] : v) {
      w.key(k);
      stream_value(w, e);
    }
    w.end_object();
  }
  static Status storable(const std::map<std::string, T, C, A>& v) {
    for (const auto& [k, e] : v) {
      if (auto st = json::storable(e); !st) return st;
    }
    return {};
  }
  static Status read(Reader& in, std::map<std::string, T, C, A>& out) {
    if (in.kind() != ValueKind::Object) return std::unexpected(invalid_type(in, "an object"));
    std::map<std::string, T, C, A> tmp;
    in.begin_object();
    std::string_view key;
    while (in.next_key(key)) {
      std::string name(key);
      T v{};
      if (auto st = read_value(in, v); !st) return st;
      tmp.insert_or_assign(std::move(name), std::move(v));
    }
    out = std::move(tmp);
    return {};
  }

};

}  // namespace zorl::core::json
