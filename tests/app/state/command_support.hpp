// Command rows as the table will bind them, for tests: a row made from this layer's
// closures for an id, a small table of such rows, and a run through the registry as the
// window or as a teller.
#pragma once

#include <gtest/gtest.h>

#include <expected>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/state/commands/bodies.hpp"
#include "app/state/commands/told.hpp"
#include "state_support.hpp"
#include "zorl/commands/registry.hpp"

namespace command_test {

using namespace tavelo::app;
using zorl::commands::registry::Error;
using zorl::commands::registry::Json;
using zorl::commands::registry::Origin;
using zorl::commands::registry::Value;
using Registry = zorl::commands::registry::Registry<App>;
using Spec = bodies::Spec;

namespace schema = zorl::commands::schema;

// The parameters the table gives the rows that take any; the registry refuses others.
inline schema::Schema params_of(std::string_view id) {
  const schema::Schema none;
  for (const std::string_view path_row : {"file.open", "file.save_as", "file.import_artwork", "file.import_stitches",
                                          "file.insert_design", "file.export_cut_lines", "file.export_preview"}) {
    if (id == path_row) return schema::Schema(schema::Object{}).prop("path", schema::Text{});
  }
  if (id == "file.export") {
    return schema::Schema(schema::Object{}).prop("path", schema::Text{}).prop("format", schema::Text{});
  }
  if (id == "file.open_recent" || id == "window.show_design") {
    return schema::Schema(schema::Object{}).prop("index", schema::Number{});
  }
  if (id == "object.key_object") return schema::Schema(schema::Object{}).prop("id", schema::Number{});
  if (id == "view.appearance") return schema::Schema(schema::Object{}).prop("mode", schema::Text{});
  return none;
}

// The row for `id` with every closure this layer has for it.
inline Spec row(std::string_view id) {
  Spec spec;
  spec.id = id;
  spec.params = params_of(id);
  spec.label = id;
  spec.enabled = bodies::enabled(id);
  spec.menu_enabled = bodies::menu_enabled(id);
  spec.checked = bodies::checked(id);
  spec.live_label = bodies::label(id);
  spec.run_fn = bodies::run(id);
  return spec;
}

inline Registry table(std::initializer_list<std::string_view> ids) {
  std::vector<Spec> specs;
  for (const std::string_view id : ids) specs.push_back(row(id));
  return Registry(std::move(specs));
}

// What a run answered: the reply's compact text, or the failure's kind and sentence.
struct Answer {
  bool ok = false;
  std::string text;       // the reply's JSON, or the sentence
  bool disabled = false;  // refused by the row's enabled predicate
};

inline Answer answer_of(const std::expected<Json, Error>& result) {
  if (result) return Answer{true, result->text(), false};
  const auto& reason = result.error().reason;
  if (const auto* d = std::get_if<zorl::commands::registry::Disabled>(&reason)) return Answer{false, d->reason, true};
  if (const auto* f = std::get_if<zorl::commands::registry::Failed>(&reason)) return Answer{false, f->text, false};
  return Answer{false, result.error().text(), false};
}

// Runs one row of its own table.
inline Answer run(App& app, std::string_view id, const Value& params = Value::object(), Origin origin = Origin::Told) {
  const Registry one(std::vector<Spec>{row(id)});
  return answer_of(one.run_inner(app, id, params, origin));
}

inline Answer told(App& app, std::string_view id, const Value& params = Value::object()) {
  return run(app, id, params, Origin::Told);
}
inline Answer window(App& app, std::string_view id, const Value& params = Value::object()) {
  return run(app, id, params, Origin::Window);
}

inline std::string dialog_refusal(std::string_view id) {
  return std::string(id) + " opens a dialog: it runs from the window";
}

inline bool any_error_toast(const App& app) {
  for (const Toast& t : app.toasts)
    if (t.error) return true;
  return false;
}

}  // namespace command_test
