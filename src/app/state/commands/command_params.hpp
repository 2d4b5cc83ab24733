// What agents and workflow scripts may send the command rows and what the rows answer:
// the parameter and reply schemas with their examples, by command id, and the rule that
// keeps a told write to a file of its row's own kind at a place given in full.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "app/state/core/app.hpp"
#include "base/result.hpp"
#include "app/state/core/command_registry.hpp"
#include "zorl/commands/schema.hpp"

namespace tavelo::app {
namespace commands {

using zorl::commands::registry::Json;
using zorl::commands::schema::Schema;

// The rows that take parameters or give a reply object, in table order.
std::span<const std::string_view> schema_rows();

// A row's `params`, `reply` and `examples` together, for the table's builder.
struct RowSchemas {
  Schema params;
  Schema reply;
  std::vector<Json> examples;
};
RowSchemas schemas_of(std::string_view id);

// The row's `params`: the empty object schema for a row that takes none.
Schema params_of(std::string_view id);
// The row's `reply`: the empty object schema for a row that answers an empty object.
Schema reply_of(std::string_view id);
// The row's `examples`, in the order agents are shown them; none for most rows.
std::vector<Json> examples_of(std::string_view id);

// The formats "file.export" takes as "format", which are also the extensions a told
// export may end in without one.
std::span<const std::string_view> export_formats();

// ---- told writes ----

// The rows whose told run writes a file at a "path" of the call.
bool writes_told_path(std::string_view id);

// The file a told run of a writing row may write: the call's "path" when it is absolute,
// free of control characters and ends in the row's extension in any case (".tavel";
// the "format"'s, or without one any of `export_formats`; ".svg"; ".png"). Otherwise one
// sentence saying what the row wants; also for a row that writes no file.
Result<std::filesystem::path> check_told_path(std::string_view id, const zorl::commands::registry::Value& params);

// A writing row's run function with the told rule in front: a told call whose "path"
// `check_told_path` refuses fails with its sentence before the body runs, and every told
// write is noted in the product's log with the id and the path (the files of the reply's
// "files" when it lists them). A person's call runs the body unchanged.
zorl::commands::registry::CommandSpec<App>::RunFn told_write(zorl::commands::registry::CommandSpec<App>::RunFn body);

}  // namespace commands
}  // namespace tavelo::app
