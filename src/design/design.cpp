#include "design/design.hpp"

#include <limits>
#include <utility>

#include "design/design_json.hpp"

namespace tavelo::design {

const Lettering& Text::lettering() const {
  static const Lettering empty;
  return lettering_ ? *lettering_ : empty;
}

Lettering& Text::lettering() {
  if (!lettering_) lettering_ = std::make_unique<Lettering>();
  return *lettering_;
}

std::vector<geom::Pt> Shape::points(std::span<const Node> nodes) {
  std::vector<geom::Pt> out;
  out.reserve(nodes.size());
  for (const auto& n : nodes) out.push_back(n.p);
  return out;
}

std::vector<Thread> default_threads() {
  return {
      {"Black", {20, 20, 20}, "", "", 0},      {"Red", {200, 30, 40}, "", "", 0},
      {"Royal Blue", {30, 70, 170}, "", "", 0}, {"Gold", {230, 170, 30}, "", "", 0},
      {"White", {245, 245, 245}, "", "", 0},
  };
}

Design Design::make_default() {
  Design d;
  d.name = "Untitled";
  d.threads = default_threads();
  d.hoop = hoop_presets()[1];
  return d;
}

}  // namespace tavelo::design

namespace zorl::core::json {

namespace design = tavelo::design;

void Form<design::Text>::write(Value& out, const design::Text& v) { write_value(out, v.lettering()); }

void Form<design::Text>::stream(Writer& w, const design::Text& v) { stream_value(w, v.lettering()); }

Status Form<design::Text>::read(const Value& in, design::Text& out, const ReadContext& ctx) {
  design::Lettering l;
  if (auto st = read_value(in, l, ctx); !st) return st;
  out = design::Text(std::move(l));
  return {};
}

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
Status read_shape_alt(const Value& content, design::Shape& out, const ReadContext& ctx) {
  std::variant_alternative_t<I, design::Shape::variant> alt;
  if (auto st = read_value(content, alt, ctx); !st) return st;
  out.template emplace<I>(std::move(alt));
  return {};
}

template <std::size_t... I>
Status read_shape(std::size_t index, const Value& content, design::Shape& out, const ReadContext& ctx,
                  std::index_sequence<I...>) {
  Status st;
  (void)((I == index ? (st = read_shape_alt<I>(content, out, ctx), true) : false) || ...);
  return st;
}

std::size_t shape_index(const std::string& name) {
  const auto& names = Form<design::Shape>::names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  return names.size();
}

}  // namespace

Status Form<design::Shape>::read(const Value& in, design::Shape& out, const ReadContext& ctx) {
  if (in.is_string()) {
    // Every variant has content, so even a known bare name fails.
    const auto& name = in.get_ref<const std::string&>();
    if (shape_index(name) == names.size()) return std::unexpected(unknown_variant(name, names));
    return std::unexpected(invalid_type(in, "map with a single key"));
  }
  if (!in.is_object()) return std::unexpected(invalid_type(in, "string or map"));
  if (in.size() != 1) return std::unexpected(invalid_value(in, "map with a single key"));
  const auto& [name, content] = *in.get_ref<const Value::object_t&>().begin();
  const std::size_t index = shape_index(name);
  if (index == names.size()) return std::unexpected(unknown_variant(name, names));
  design::Shape tmp;
  if (auto st = read_shape(index, content, tmp, ctx, std::make_index_sequence<names.size()>{}); !st) return st;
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

}  // namespace

Status Form<design::Design>::read(const Value& in, T& out, const ReadContext& ctx) {
  T tmp = start();
  if (auto st = zorl::core::json::Record<T>::read(in, tmp, ctx); !st) return st;
  if (tmp.next_id == top_id) {
    return std::unexpected(Error("the design's `next_id` is " + std::to_string(top_id) +
                                 ", the largest there is, so nothing new could be numbered"));
  }
  for (const auto& o : tmp.objects) {
    if (o.id == top_id) return std::unexpected(id_at_top("an object"));
  }
  for (const auto& a : tmp.arrays) {
    if (a.id == top_id) return std::unexpected(id_at_top("an array"));
  }
  for (const auto& g : tmp.stage_groups) {
    if (g.id == top_id) return std::unexpected(id_at_top("a stage group"));
  }
  out = std::move(tmp);
  return {};
}

}  // namespace zorl::core::json
