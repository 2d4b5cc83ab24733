// The one place where the forms of the design, its objects and shapes are compiled: the
// hand-written parts of those forms and the entry points of the roots.
#include "design/design_json.hpp"

#include <limits>
#include <string>
#include <utility>

#include "design/design_form.hpp"

namespace zorl::core::json {

namespace design = tavelo::design;

// A Text has no form of its own: write, stream and storable pass its lettering straight to the
// generic calls, so any change to how lettering is stored shows in every Text shape.
void Form<design::Text>::write(Value& out, const design::Text& v) { write_value(out, v.lettering()); }

void Form<design::Text>::stream(Writer& w, const design::Text& v) { stream_value(w, v.lettering()); }

Status Form<design::Text>::storable(const design::Text& v) { return json::storable(v.lettering()); }

// The lettering is read into a local and wrapped in a Text only on success, so a failed read
// leaves `out` as it was.
Status Form<design::Text>::read(Reader& in, design::Text& out) {
  design::Lettering l;
  if (auto st = read_value(in, l); !st) return st;
  out = design::Text(std::move(l));
  return {};
}

// The variant's index picks the key, so `names` must stay in the order of the variant's
// alternatives: the alternative at index 2 is written under "Column". `stream` relies on the same
// match.
void Form<design::Shape>::write(Value& out, const design::Shape& v) {
  Value content;
  std::visit([&](const auto& alt) { write_value(content, alt); }, v.as_variant());
  out = Value::object();
  out.get_ref<Value::object_t&>().emplace_back(std::string(names[v.index()]), std::move(content));
}

void Form<design::Shape>::stream(Writer& w, const design::Shape& v) {
  w.begin_object();
  w.key(names[v.index()]);
  std::visit([&](const auto& alt) { stream_value(w, alt); }, v.as_variant());
  w.end_object();
}

namespace {

template <std::size_t I>
Status read_shape_alt(Reader& content, design::Shape& out) {
  std::variant_alternative_t<I, design::Shape::variant> alt;
  if (auto st = read_value(content, alt); !st) return st;
  out.template emplace<I>(std::move(alt));
  return {};
}

template <std::size_t... I>
Status read_shape(std::size_t index, Reader& content, design::Shape& out, std::index_sequence<I...>) {
  Status st;
  (void)((I == index ? (st = read_shape_alt<I>(content, out), true) : false) || ...);
  return st;
}

// Returns `names.size()` for an unknown name; both callers compare with that value.
std::size_t shape_index(std::string_view name) {
  const auto& names = Form<design::Shape>::names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  return names.size();
}

}  // namespace

Status Form<design::Shape>::storable(const design::Shape& v) {
  return std::visit([](const auto& alt) { return json::storable(alt); }, v.as_variant());
}

Status Form<design::Shape>::read(Reader& in, design::Shape& out) {
  const ValueKind kind = in.kind();
  if (kind == ValueKind::String) {
    // Every variant has content, so even a known bare name fails.
    const std::string name(in.string());
    if (shape_index(name) == names.size()) return std::unexpected(unknown_variant(name, names));
    return std::unexpected(invalid_type(in, "map with a single key"));
  }
  if (kind != ValueKind::Object) return std::unexpected(invalid_type(in, "string or map"));
  // The size may be unknown to the reader. The two `next_key` calls below then do the counting:
  // the first refuses an empty object, the second a further key.
  if (const auto known = in.size(); known && *known != 1) {
    return std::unexpected(invalid_value(in, "map with a single key"));
  }
  in.begin_object();
  std::string_view name;
  if (!in.next_key(name)) return std::unexpected(value_error("an object", "map with a single key"));
  // The index is worked out before the content is read, because `name` is reused for the check
  // after it.
  const std::size_t index = shape_index(name);
  if (index == names.size()) return std::unexpected(unknown_variant(name, names));
  design::Shape tmp;
  if (auto st = read_shape(index, in, tmp, std::make_index_sequence<names.size()>{}); !st) return st;
  if (in.next_key(name)) return std::unexpected(value_error("an object", "map with a single key"));
  // `out` changes only here, after the second-key check, so no failure leaves a half-read shape
  // behind.
  out = std::move(tmp);
  return {};
}

namespace {

// After a read the design's numbering must be able to go on: the loader raises
// `next_id` above every id, and the next record created adds one to it.
constexpr std::uint64_t top_id = std::numeric_limits<std::uint64_t>::max();

Error id_at_top(std::string_view what) {
  return Error("the design has " + std::string(what) + " with the id " + std::to_string(top_id) +
               ", the largest there is, so nothing new could be numbered after it");
}

// The checks that follow a read of the fields, shared by the read and the check before
// a save.
Status ids_can_go_on(const design::Design& tmp) {
  // Adding one to 18446744073709551615 wraps to 0, which would restart the numbering. The three
  // loops below apply the same limit to the record kinds that share the counter.
  if (tmp.next_id.value == top_id) {
    return std::unexpected(Error("the design's `next_id` is " + std::to_string(top_id) +
                                 ", the largest there is, so nothing new could be numbered"));
  }
  for (const auto& o : tmp.objects) {
    if (o.id.value == top_id) return std::unexpected(id_at_top("an object"));
  }
  for (const auto& a : tmp.arrays) {
    if (a.id.value == top_id) return std::unexpected(id_at_top("an array"));
  }
  for (const auto& g : tmp.stage_groups) {
    if (g.id.value == top_id) return std::unexpected(id_at_top("a stage group"));
  }
  return {};
}

}  // namespace

// Fields and ids are both checked on a local design, so `out` keeps its old value when either
// check fails.
Status Form<design::Design>::read(Reader& in, T& out) {
  T tmp = start();
  if (auto st = zorl::core::json::Record<T>::read(in, tmp); !st) return st;
  if (auto st = ids_can_go_on(tmp); !st) return st;
  out = std::move(tmp);
  return {};
}

// Runs the same id check as the read, so a design that `read` would refuse for its ids is reported
// before it is saved.
Status Form<design::Design>::storable(const T& v) {
  if (auto st = zorl::core::json::Record<T>::storable(v); !st) return st;
  return ids_can_go_on(v);
}

}  // namespace zorl::core::json

// These lines pair with the ZORL_JSON_DECLARE_ROOT lines in design_json.hpp; a new root needs
// both.
ZORL_JSON_DEFINE_ROOT(tavelo::design::Shape);
ZORL_JSON_DEFINE_ROOT(tavelo::design::EmbObject);
ZORL_JSON_DEFINE_ROOT(tavelo::design::Design);
