// Fuzz target of the params agents send with "commands.list" and "command.run", read as
// JSON and handed to the methods over a small command table, in the window's way and the
// windowless one. A crash, hang or sanitizer report is a finding, and so is a list longer
// than its limit or whose total moves, a command run that the checks should have stopped,
// a query refused for its length that is not past the limit, or a failure sentence that is
// empty or not UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "check.hpp"
#include "zorl/control/methods.hpp"
#include "zorl/core/json.hpp"
#include "zorl/core/utf8.hpp"

namespace protocol = zorl::control::protocol;
namespace reg = zorl::commands::registry;
namespace schema = zorl::commands::schema;
using protocol::Value;

namespace {

struct App {
  int runs = 0;
  int devices = 0;
};
using Spec = reg::CommandSpec<App>;

reg::Reply count(App& app, const reg::Call&) {
  ++app.runs;
  return reg::Json();
}

const reg::Registry<App>& table() {
  static const reg::Registry<App> t = [] {
    std::vector<Spec> s;
    s.push_back(Spec{.id = "file.open", .label = "Open design", .help = "Open a design.", .group = "File",
                     .keywords = {"load"}, .effect = reg::Effect::File, .headless = true,
                     .params = schema::Schema().required_prop("path", schema::Text{.min_len = 1})}
                    .run(count));
    s.push_back(Spec{.id = "view.zoom", .label = "Zoom", .group = "View",
                     .params = schema::Schema().prop("factor", schema::Number{.min = 0.1, .max = 10.0})}
                    .run(count));
    s.push_back(Spec{.id = "machine.send", .label = "Send", .effect = reg::Effect::Device, .headless = true,
                     .params = schema::Schema().prop("copies", schema::Integer{.min = 1, .max = 9})}
                    .run([](App& app, const reg::Call&) -> reg::Reply {
                      ++app.devices;
                      return reg::Json();
                    }));
    s.push_back(Spec{.id = "edit.undo", .label = "Undo", .headless = true,
                     .enabled = [](const App&) -> std::optional<std::string> { return "nothing to undo"; }}
                    .run(count));
    s.push_back(Spec{.id = "help.secret", .label = "Secret", .agents = false}.run(count));
    return reg::Registry<App>(std::move(s));
  }();
  return t;
}

void sentence(const std::string& s) { check(!s.empty() && zorl::core::utf8::valid(s)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = zorl::core::json::parse(text, zorl::core::json::Duplicates::KeepLast);
  if (!parsed) return 0;
  const Value& params = *parsed;
  App app;

  const auto asked = protocol::list_request(params);
  if (asked.limit) check(*asked.limit >= 1 && *asked.limit <= protocol::list_limit);
  // A query past the limit is refused with its sentence, and only such a query is.
  const auto problem = protocol::query_problem(params);
  if (problem) {
    sentence(*problem);
    const Value& q = params["query"];
    check(q.is_string() && q.get_ref<const std::string&>().size() > protocol::query_limit);
  }
  for (const bool headless : {false, true}) {
    const auto list = protocol::commands_list(table(), app, params, headless);
    check(list.has_value() == !problem);
    if (!list) {
      check(list.error() == *problem);
      continue;
    }
    const Value& v = list->get();
    check(v["total"] == (headless ? 3u : 4u));
    check(v["commands"].size() <= (asked.limit ? *asked.limit : 4u));
    check(!protocol::write(v).empty());
  }

  const auto run = protocol::run_params(params);
  if (!run) {
    sentence(run.error());
    return 0;
  }
  check(!run->id.empty() && run->id.size() <= protocol::id_limit && run->params.get().is_object());
  for (const bool headless : {false, true}) {
    const int before = app.runs;
    const auto ran = protocol::run_for_agent(table(), app, run->id, run->params.get(), headless);
    if (ran) {
      check(app.runs == before + 1);
      check(run->id == "file.open" || (run->id == "view.zoom" && !headless));
    } else {
      sentence(ran.error());
      check(app.runs == before);
    }
  }
  // Nothing works a machine without a person.
  check(app.devices == 0);
  return 0;
}
