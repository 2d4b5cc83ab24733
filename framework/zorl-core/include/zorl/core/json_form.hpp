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

struct ReadContext {
  KeyOrder order = KeyOrder::AsGiven;
};

// The form of a type: specialise with static `write(Value&, const T&)` and
// `read(const Value&, T&, const ReadContext&) -> Status`, usually by deriving from
// Record, Enum or Variant below. A form may also give `stream(Writer&, const T&)`,
// which writes the same text with no value built in between; a form without it is
// streamed by building its value first.
template <class T, class Enable = void>
struct Form;

template <class T>
concept HasForm = requires(Value& out, const Value& in, const T& cv, T& v, const ReadContext& ctx) {
  Form<T>::write(out, cv);
  { Form<T>::read(in, v, ctx) } -> std::same_as<Status>;
};

template <class T>
concept Streams = requires(Writer& w, const T& cv) { Form<T>::stream(w, cv); };

// ---- the reader's error sentences ----

// How a JSON value is named in an error: string "x", number 1.5, boolean true, null, a list, an object.
std::string describe(const Value& value);
Error invalid_type(const Value& got, std::string_view expected);
Error invalid_value(const Value& got, std::string_view expected);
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
  static_assert(HasForm<T>, "a type without a JSON form");
  Value out;
  Form<T>::write(out, v);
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
Result<T> from_value(const Value& in, KeyOrder order) {
  static_assert(HasForm<T>, "a type without a JSON form");
  T out{};
  if (auto st = Form<T>::read(in, out, ReadContext{order}); !st) return std::unexpected(st.error());
  return out;
}

template <class T>
Result<T> from_text(std::string_view text) {
  auto parsed = parse(text, Duplicates::Reject);
  if (!parsed) return std::unexpected(parsed.error());
  return from_value<T>(*parsed, KeyOrder::AsGiven);
}

template <class T>
Result<T> from_document(std::string_view text) {
  auto parsed = parse(text, Duplicates::KeepLast);
  if (!parsed) return std::unexpected(parsed.error());
  return from_value<T>(*parsed, KeyOrder::Sorted);
}

// Reads one value of type T, for use inside hand-written forms.
template <HasForm T>
Status read_value(const Value& in, T& out, const ReadContext& ctx) {
  return Form<T>::read(in, out, ctx);
}

template <HasForm T>
void write_value(Value& out, const T& v) {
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
                Form<std::remove_cvref_t<decltype(m)>>::write(child, m);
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

  static Status read(const Value& in, T& out, const ReadContext& ctx) {
    constexpr std::size_t n = std::tuple_size_v<std::remove_cvref_t<decltype(Form<T>::fields)>>;
    static_assert(n <= 128, "a record of more than 128 fields");
    T tmp = start();
    if (in.is_array()) {
      const auto& arr = in.get_ref<const Value::array_t&>();
      if (arr.size() > n) return std::unexpected(length_error(arr.size(), n));
      Status st;
      std::size_t i = 0;
      std::apply(
          [&](const auto&... f) {
            (
                [&] {
                  if (!st) return;
                  if (i < arr.size()) {
                    st = read_value(arr[i], tmp.*(f.member), ctx);
                  } else if (f.required) {
                    st = std::unexpected(length_error(arr.size(), n));
                  }
                  ++i;
                }(),
                ...);
          },
          Form<T>::fields);
      if (!st) return st;
      out = std::move(tmp);
      return {};
    }
    if (!in.is_object()) return std::unexpected(invalid_type(in, "an object"));
    std::bitset<128> seen;
    for (const auto* item : object_items(in, ctx.order)) {
      Status st;
      std::size_t i = 0;
      std::apply(
          [&](const auto&... f) {
            // Stops at the first field whose key matches; unknown keys match none.
            (void)((f.key == item->first
                        ? (seen.set(i), st = read_value(item->second, tmp.*(f.member), ctx), true)
                        : (++i, false)) ||
                   ...);
          },
          Form<T>::fields);
      if (!st) return st;
    }
    Status missing;
    std::size_t i = 0;
    std::apply(
        [&](const auto&... f) {
          (
              [&] {
                if (missing && f.required && !seen.test(i)) missing = std::unexpected(missing_field(f.key));
                ++i;
              }(),
              ...);
        },
        Form<T>::fields);
    if (!missing) return missing;
    out = std::move(tmp);
    return {};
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

  static Status read(const Value& in, E& out, const ReadContext&) {
    const auto& names = Form<E>::names;
    const std::string* name = nullptr;
    if (in.is_string()) {
      name = &in.get_ref<const std::string&>();
    } else if (in.is_object() && in.size() == 1) {
      const auto& item = *in.get_ref<const Value::object_t&>().begin();
      if (!item.second.is_null()) return std::unexpected(invalid_type(item.second, "null"));
      name = &item.first;
    } else {
      return std::unexpected(invalid_type(in, "a variant name"));
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == *name) {
        out = static_cast<E>(i);
        return {};
      }
    }
    return std::unexpected(unknown_variant(*name, names));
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
            Form<A>::write(content, alt);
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

  static Status read(const Value& in, V& out, const ReadContext& ctx) {
    const auto& names = Form<V>::names;
    const std::string* name = nullptr;
    const Value* content = nullptr;
    if (in.is_string()) {
      name = &in.get_ref<const std::string&>();
    } else if (in.is_object() && in.size() == 1) {
      const auto& item = *in.get_ref<const Value::object_t&>().begin();
      name = &item.first;
      content = &item.second;
    } else {
      return std::unexpected(invalid_type(in, "a variant name or an object with one key"));
    }
    std::size_t index = names.size();
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == *name) index = i;
    }
    if (index == names.size()) return std::unexpected(unknown_variant(*name, names));
    return read_alt(index, content, in, out, ctx, std::make_index_sequence<std::variant_size_v<V>>{});
  }

 private:
  template <std::size_t... I>
  static Status read_alt(std::size_t index, const Value* content, const Value& whole, V& out,
                         const ReadContext& ctx, std::index_sequence<I...>) {
    Status st;
    (void)((I == index ? (st = read_one<I>(content, whole, out, ctx), true) : false) || ...);
    return st;
  }

  template <std::size_t I>
  static Status read_one(const Value* content, const Value& whole, V& out, const ReadContext& ctx) {
    using A = Alt<I>;
    if constexpr (std::is_empty_v<A>) {
      if (content != nullptr && !content->is_null()) return std::unexpected(invalid_type(*content, "null"));
      out.template emplace<I>();
      return {};
    } else {
      if (content == nullptr) return std::unexpected(invalid_type(whole, "an object with one key"));
      A a{};
      if (auto st = Form<A>::read(*content, a, ctx); !st) return st;
      out.template emplace<I>(std::move(a));
      return {};
    }
  }
};

// ---- forms of the standard types ----

template <>
struct Form<bool> {
  static void write(Value& out, bool v);
  static void stream(Writer& w, bool v);
  static Status read(const Value& in, bool& out, const ReadContext&);
};

template <>
struct Form<double> {
  static void write(Value& out, double v);
  static void stream(Writer& w, double v);
  static Status read(const Value& in, double& out, const ReadContext&);
};

// A float is written in the shortest form of the float itself (0.8, not 0.800000011920929).
template <>
struct Form<float> {
  static void write(Value& out, float v);
  static void stream(Writer& w, float v);
  static Status read(const Value& in, float& out, const ReadContext&);
};

template <>
struct Form<std::string> {
  static void write(Value& out, const std::string& v);
  static void stream(Writer& w, const std::string& v);
  static Status read(const Value& in, std::string& out, const ReadContext&);
};

template <>
struct Form<Value> {
  static void write(Value& out, const Value& v) { out = v; }
  static void stream(Writer& w, const Value& v) { w.value(v); }
  static Status read(const Value& in, Value& out, const ReadContext&) {
    out = in;
    return {};
  }
};

// Reads a whole number within [lo, hi]; floats are refused even when integral.
Status read_integer(const Value& in, std::int64_t lo, std::uint64_t hi, std::int64_t& as_signed,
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
  static Status read(const Value& in, I& out, const ReadContext&) {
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
      Form<T>::write(out, *v);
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
  static Status read(const Value& in, std::optional<T>& out, const ReadContext& ctx) {
    if (in.is_null()) {
      out.reset();
      return {};
    }
    T v{};
    if (auto st = Form<T>::read(in, v, ctx); !st) return st;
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
      Form<T>::write(child, e);
      arr.push_back(std::move(child));
    }
  }
  static void stream(Writer& w, const std::vector<T, A>& v) {
    w.begin_array();
    for (const auto& e : v) stream_value(w, e);
    w.end_array();
  }
  static Status read(const Value& in, std::vector<T, A>& out, const ReadContext& ctx) {
    if (!in.is_array()) return std::unexpected(invalid_type(in, "a list"));
    const auto& arr = in.get_ref<const Value::array_t&>();
    std::vector<T, A> tmp;
    tmp.reserve(arr.size());
    for (const auto& e : arr) {
      T v{};
      if (auto st = Form<T>::read(e, v, ctx); !st) return st;
      tmp.push_back(std::move(v));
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
      Form<T>::write(child, e);
      out.push_back(std::move(child));
    }
  }
  static void stream(Writer& w, const std::array<T, N>& v) {
    w.begin_array();
    for (const auto& e : v) stream_value(w, e);
    w.end_array();
  }
  static Status read(const Value& in, std::array<T, N>& out, const ReadContext& ctx) {
    if (!in.is_array()) return std::unexpected(invalid_type(in, "a list"));
    if (in.size() != N) return std::unexpected(invalid_length(in.size(), N));
    std::array<T, N> tmp{};
    for (std::size_t i = 0; i < N; ++i) {
      if (auto st = Form<T>::read(in[i], tmp[i], ctx); !st) return st;
    }
    out = std::move(tmp);
    return {};
  }
};

template <HasForm A, HasForm B>
struct Form<std::pair<A, B>> {
  static void write(Value& out, const std::pair<A, B>& v) {
    Value a, b;
    Form<A>::write(a, v.first);
    Form<B>::write(b, v.second);
    out = Value::array({std::move(a), std::move(b)});
  }
  static void stream(Writer& w, const std::pair<A, B>& v) {
    w.begin_array();
    stream_value(w, v.first);
    stream_value(w, v.second);
    w.end_array();
  }
  static Status read(const Value& in, std::pair<A, B>& out, const ReadContext& ctx) {
    if (!in.is_array()) return std::unexpected(invalid_type(in, "a list"));
    if (in.size() != 2) return std::unexpected(invalid_length(in.size(), 2));
    std::pair<A, B> tmp{};
    if (auto st = Form<A>::read(in[0], tmp.first, ctx); !st) return st;
    if (auto st = Form<B>::read(in[1], tmp.second, ctx); !st) return st;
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
      Form<T>::write(child, e);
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
  static Status read(const Value& in, std::map<std::string, T, C, A>& out, const ReadContext& ctx) {
    if (!in.is_object()) return std::unexpected(invalid_type(in, "an object"));
    std::map<std::string, T, C, A> tmp;
    for (const auto* item : object_items(in, ctx.order)) {
      T v{};
      if (auto st = Form<T>::read(item->second, v, ctx); !st) return st;
      tmp.insert_or_assign(item->first, std::move(v));
    }
    out = std::move(tmp);
    return {};
  }
};

}  // namespace zorl::core::json
