// JSON form of path nodes. Include only from the .cpp files that compile forms and from
// other form headers; callers use node_path_json.hpp.
#pragma once

#include "design/paths/node_path.hpp"
#include "design/paths/node_path_json.hpp"
#include "geom/geom_form.hpp"
#include "zorl/core/json_form.hpp"

template <>
struct zorl::core::json::Form<tavelo::design::paths::NodeKind> : Enum<tavelo::design::paths::NodeKind> {
  static constexpr std::array<std::string_view, 5> names{"Corner", "Smooth", "Curve", "Symmetric", "Tangent"};
};

// "kind" is left out for Corner and each handle when absent; a null handle reads as absent.
template <>
struct zorl::core::json::Form<tavelo::design::paths::Node> : Record<tavelo::design::paths::Node> {
  using Node = tavelo::design::paths::Node;
  using NodeKind = tavelo::design::paths::NodeKind;
  static constexpr auto fields = std::tuple{
      field("p", &Node::p),
      field("kind", &Node::kind).omit_if([](const NodeKind& k) { return k == NodeKind::Corner; }),
      field("h_in", &Node::h_in).omit_none(),
      field("h_out", &Node::h_out).omit_none(),
  };
};
