// The parameter and reply schemas of the command rows, word for word as agents read
// them, and the rule for the files a told run writes.
#include "app/state/commands/command_params.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "zorl/core/utf8.hpp"
#include "zorl/product/product.hpp"

namespace tavelo::app {
namespace commands {

namespace {
namespace params_detail {

namespace schema = zorl::commands::schema;
using zorl::commands::registry::Call;
using zorl::commands::registry::Origin;
using zorl::commands::registry::Reply;
using zorl::commands::registry::Value;
using RunFn = zorl::commands::registry::CommandSpec<App>::RunFn;

// These are the ids that `shapes` has a branch for, and `schema_rows` hands the list out. A row
// added in one place must be added in the other, or its schema exists without being listed, or is
// listed and comes back empty. The array's size is written out too: a count larger than the names
// given would compile and leave empty ids at the end.
constexpr std::array<std::string_view, 15> ids{
    "file.open",           "file.open_recent",  "file.save_as",          "file.import_artwork", "file.import_stitches",
    "file.insert_design",  "file.export",       "file.export_cut_lines", "file.export_preview", "edit.next_point",
    "edit.previous_point", "object.key_object", "design.auto_digitize",  "view.appearance",     "window.show_design",
};

// Lower case and without the dot. The "format" choices in the schema, the extensions a told path
// may end in and the wording of refusals all come from this one list, so a format added here
// reaches all three.
constexpr std::array<std::string_view, 7> formats{"dst", "dsb", "pes", "pec", "exp", "jef", "svg"};

using Shapes = RowSchemas;

// A path of at least one character: an empty one names no file.
schema::Text some_text() { return schema::Text{.min_len = 1}; }
// Zero itself is valid, since indexes count from 0.
schema::Integer at_least_zero() { return schema::Integer{.min = 0}; }

Json path_example(std::string_view path) {
  Value example = Value::object();
  example["path"] = std::string(path);
  return Json(std::move(example));
}

// A row whose only parameter is an optional "path", shown with and without it.
Shapes path_row(std::string_view help, std::string_view example, Schema reply = {}) {
  // "path" is optional here, which is what makes the empty object a valid first example.
  return Shapes{.params = Schema().prop("path", some_text(), help),
                .reply = std::move(reply),
                .examples = {Json::object(), path_example(example)}};
}

Json number_example(std::string_view name, std::int64_t value) {
  Value example = Value::object();
  example[std::string(name)] = value;
  return Json(std::move(example));
}

// Shared by the next and previous point rows, so both answer in the same shape.
Schema stepped_reply() {
  return Schema().prop("stepped", schema::Boolean{}, "Whether it moved on (no: Tab moves the keyboard on instead)");
}

// Builds the whole bundle afresh on each call, so a caller may move parts out of the result
// without harming the next lookup. None means the id has no branch here, which the public
// functions below turn into empty schemas.
std::optional<Shapes> shapes(std::string_view id) {
  if (id == "file.open") {
    return path_row("The design to open, a .tavel file (without it, the Open panel asks)",
                    "/Users/maker/Designs/badge.tavel",
                    Schema().prop("design", schema::Text{}, "The design now in front"));
  }
  if (id == "file.open_recent") {
    return Shapes{
        .params = Schema().required_prop("index", at_least_zero(), "Its place in File ▸ Open recent, the latest first"),
        .reply = {},
        .examples = {number_example("index", 0)}};
  }
  if (id == "file.save_as") {
    return path_row("Where to save it, a .tavel file (without it, the Save panel asks)",
                    "/Users/maker/Designs/badge.tavel", Schema().prop("path", schema::Text{}, "Where it was saved"));
  }
  if (id == "file.import_artwork") {
    return path_row(
        "The picture (PNG, JPEG, BMP, GIF, WebP) or SVG to bring in (without it, the Open panel asks). A picture "
        "goes behind the design, three quarters of the hoop wide, ready for design.auto_digitize; an SVG's shapes "
        "come in at their own size",
        "/Users/maker/Art/badge.png",
        Schema()
            .prop("artwork", schema::Boolean{}, "A picture is behind the design now")
            .prop("objects", schema::Integer{}, "Shapes an SVG brought in"));
  }
  if (id == "file.import_stitches") {
    return path_row(
        "The machine file whose stitches come into the design in front, where the machine sews them (without it, "
        "the Open panel asks)",
        "/Users/maker/Designs/logo.dst",
        Schema().prop("objects", schema::Integer{}, "Objects brought in, one per colour"));
  }
  if (id == "file.insert_design") {
    return path_row("The .tavel design whose objects come in, selected (without it, the Open panel asks)",
                    "/Users/maker/Designs/star.tavel",
                    Schema().prop("objects", schema::Integer{}, "Objects brought in"));
  }
  if (id == "file.export") {
    // The third example shows both parameters together; here the path's extension and the format
    // agree, as `check_told_path` demands of a told run that names a format.
    Value with_format = Value::object();
    with_format["path"] = "/Users/maker/Designs/badge.pes";
    with_format["format"] = "pes";
    return Shapes{
        .params = Schema()
                      .prop("path", some_text(),
                            "Where to write the machine file (without it, the Export sheet opens); its worksheet and "
                            "cutting lines go beside it, as the sheet says")
                      .prop("format", schema::one_of(formats),
                            "The file's format (without it, the path's extension, else the sheet's)"),
        .reply = Schema()
                     .prop("files", schema::array(schema::Text{}), "The files written: the machine file first")
                     .prop("format", schema::Text{}, "The machine file's format")
                     .prop("failing_checks", schema::Integer{},
                           "Checks that still fail (they don't stop an export; inspect_design lists them)"),
        .examples = {Json::object(), path_example("/Users/maker/Designs/badge.dst"), Json(std::move(with_format))}};
  }
  if (id == "file.export_cut_lines") {
    return path_row(
        "Where to write the SVG (without it, the Save panel asks): the selection's outlines, or with nothing "
        "selected every applique and cut line, in millimetres from the hoop's centre",
        "/Users/maker/Designs/badge cut.svg", Schema().prop("shapes", schema::Integer{}, "Shapes in the file"));
  }
  if (id == "file.export_preview") {
    return path_row("Where to write the PNG (without it, the Save panel asks)", "/Users/maker/Designs/badge.png");
  }
  if (id == "edit.next_point" || id == "edit.previous_point") {
    return Shapes{.params = {}, .reply = stepped_reply(), .examples = {}};
  }
  if (id == "object.key_object") {
    return Shapes{.params = Schema().required_prop("id", at_least_zero(), "The object's id"),
                  .reply = {},
                  .examples = {number_example("id", 1)}};
  }
  if (id == "design.auto_digitize") {
    return Shapes{.params = {},
                  .reply = Schema().prop(
                      "digitizing", schema::Boolean{},
                      "For an agent, the artwork behind the design is being digitized with the Auto-digitize sheet's "
                      "settings, without the sheet; inspect_design says digitizing until it lands (headless, it has "
                      "landed by this answer, and a run that made nothing fails with the reason)"),
                  .examples = {}};
  }
  if (id == "view.appearance") {
    Value dark = Value::object();
    dark["mode"] = "dark";
    return Shapes{.params = Schema().prop("mode", schema::one_of({"system", "light", "dark"}),
                                          "Light, dark or the system's (without it, the Appearance page opens)"),
                  .reply = {},
                  .examples = {Json::object(), Json(std::move(dark))}};
  }
  if (id == "window.show_design") {
    // Required, unlike the optional paths above, so no empty example is given. Counting from 0,
    // the example's 9 asks for the tenth tab.
    return Shapes{.params = Schema().required_prop("index", at_least_zero(), "Its tab, the first 0"),
                  .reply = {},
                  .examples = {number_example("index", 9)}};
  }
  return std::nullopt;
}

// ---- told writes ----

struct WrittenKind {
  std::string_view id;
  std::string_view extension;  // with its dot; empty for "file.export", whose "format" decides
};

// The rows whose file is named by the call's "path". "file.save" is left out because `target_of`
// takes its target from the design in front, so it is logged but doesn't go through
// `check_told_path`.
constexpr std::array<WrittenKind, 4> writing_rows{
    WrittenKind{"file.save_as", ".tavel"},
    WrittenKind{"file.export", ""},
    WrittenKind{"file.export_cut_lines", ".svg"},
    WrittenKind{"file.export_preview", ".png"},
};

// The pointer leads into the constant table above, so it stays good for the whole run; null means
// the row writes no file named by the call.
const WrittenKind* writing_row(std::string_view id) {
  const auto* found = std::ranges::find(writing_rows, id, &WrittenKind::id);
  return found == writing_rows.end() ? nullptr : found;
}

// Changes ASCII letters only, whatever the locale; the bytes of a multi-byte UTF-8 character pass
// through as they are.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The file's name is longer than the extension and ends in it, letters in any case: a
// name that is only the extension (".tavel") names no file of that kind.
bool named_with(std::string_view name, std::string_view extension) {
  // This also guards the subtraction below, which is unsigned and would wrap round for a name
  // shorter than the extension. With ".tavel" (6 characters), "a.TAVEL" has 7 and goes on to
  // compare its last 6.
  if (name.size() <= extension.size()) return false;
  return std::ranges::equal(name.substr(name.size() - extension.size()), extension,
                            [](char a, char b) { return lower(a) == lower(b); });
}

// A NUL would end the name the system sees early (so ".tavel" after it would not
// count), and a line break would forge lines of the log.
bool has_control(std::string_view text) {
  return std::ranges::any_of(text, [](char c) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would count as below 0x20,
    // so without the cast every accented name would be refused.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

std::string any_format_words() {
  std::string words;
  for (std::size_t i = 0; i < formats.size(); ++i) {
    // The last format is joined with "or", the ones before it with commas: ".dst, .dsb, .pes,
    // .pec, .exp, .jef or .svg".
    if (i > 0) words += i + 1 == formats.size() ? " or " : ", ";
    words += ".";
    words += formats[i];
  }
  return words;
}

// A member of any other kind counts as absent, so a "path" of 5 is treated like no path. The view
// points into the string held by `params` and must not outlive it.
std::optional<std::string_view> text_member(const Value& params, std::string_view name) {
  if (!params.is_object()) return std::nullopt;
  const auto it = params.find(name);
  if (it == params.end() || !it->is_string()) return std::nullopt;
  return std::string_view(it->get_ref<const std::string&>());
}

std::string path_words(const std::filesystem::path& path) { return zorl::core::utf8::lossy(path.string()); }

// One line of the log each: a control character of a name the design already had (a
// file opened by a teller) shows as "?" rather than starting a line of its own.
void note(const App& app, std::string line) {
  // Without a product there is no log to write to; the run itself goes on regardless.
  if (app.product == nullptr) return;
  // The whole line is cleaned, not just the path, so a line break inside a body's error text can't
  // start a new line either. Each control byte becomes one "?", and the length stays the same.
  for (char& c : line) {
    if (has_control(std::string_view(&c, 1))) c = '?';
  }
  app.product->log(line);
}

// Where a told run of the row will write, before it runs; none when it writes nothing
// that the call names or the design holds.
std::optional<std::filesystem::path> target_of(const App& app, const Call& call) {
  if (call.id == "file.save") return app.front.path;
  if (!writes_told_path(call.id)) return std::nullopt;
  // An empty string still counts as a target here; `check_told_path` then refuses it, because an
  // empty path isn't absolute.
  if (const auto text = text_member(call.params, "path")) return std::filesystem::path(std::string(*text));
  return std::nullopt;
}

void note_outcome(const App& app, std::string_view id, const std::filesystem::path& target, const Reply& reply) {
  const std::string head = "told " + std::string(id);
  if (!reply) {
    note(app, head + " to " + path_words(target) + " failed: " + reply.error());
    return;
  }
  // An export lists every file it wrote, its companions beside the machine file too.
  const Value& answer = reply->get();
  // The order of the tests matters: reading a missing key of a constant JSON object with [] is
  // undefined, so `contains` must come first. An empty list falls through to the line that names
  // the target.
  if (answer.is_object() && answer.contains("files") && answer["files"].is_array() && !answer["files"].empty()) {
    for (const Value& file : answer["files"]) {
      if (file.is_string()) note(app, head + " wrote " + zorl::core::utf8::lossy(file.get<std::string>()));
    }
    // The list already has the machine file in it, so going on would log that file twice.
    return;
  }
  note(app, head + " wrote " + path_words(target));
}

}  // namespace params_detail
}  // namespace

std::span<const std::string_view> schema_rows() { return params_detail::ids; }

// An id without schemas gives empty ones, not an error, so this can be asked of any row.
RowSchemas schemas_of(std::string_view id) { return params_detail::shapes(id).value_or(RowSchemas{}); }

Schema params_of(std::string_view id) {
  auto found = params_detail::shapes(id);
  return found ? std::move(found->params) : Schema();
}

Schema reply_of(std::string_view id) {
  auto found = params_detail::shapes(id);
  return found ? std::move(found->reply) : Schema();
}

std::vector<Json> examples_of(std::string_view id) {
  auto found = params_detail::shapes(id);
  return found ? std::move(found->examples) : std::vector<Json>{};
}

std::span<const std::string_view> export_formats() { return params_detail::formats; }

bool writes_told_path(std::string_view id) { return params_detail::writing_row(id) != nullptr; }

// Judges the words of the path alone and never looks at the disk. The accepted extensions are
// settled first, then the path is tested against them, and nearly every refusal reuses the one
// sentence in `wanted`. For "file.save_as", "/a/Badge.TAVEL" passes, while "Badge.tavel"
// (relative) and "/a/badge.tavel/" (its last part is empty) are refused.
Result<std::filesystem::path> check_told_path(std::string_view id, const zorl::commands::registry::Value& params) {
  using namespace params_detail;
  const WrittenKind* row = writing_row(id);
  if (row == nullptr) return fail_with(std::string(id) + " writes no file");

  std::string wanted;
  std::vector<std::string> extensions;
  if (!row->extension.empty()) {
    extensions.emplace_back(row->extension);
    wanted = std::string(id) + " writes only to an absolute path ending in " + std::string(row->extension);
  } else if (const auto format = text_member(params, "format")) {
    // The format must match exactly, so "PES" is refused here although a path ending in ".PES" is
    // fine. This comes before the path tests, so a bad format is reported even when the path is
    // bad too.
    if (std::ranges::find(formats, *format) == formats.end()) {
      return fail_with(std::string(id) + " writes only the formats " + any_format_words());
    }
    extensions.push_back("." + std::string(*format));
    wanted = std::string(id) + " with format " + std::string(*format) + " writes only to an absolute path ending in ." +
             std::string(*format);
  } else {
    // With no format, or one that isn't a string, an ending in any of the listed formats will do.
    for (const std::string_view f : formats) extensions.push_back("." + std::string(f));
    wanted = std::string(id) +
             " writes only to an absolute path ending in a machine file's extension: " + any_format_words();
  }

  const std::optional<std::string_view> text = text_member(params, "path");
  if (!text) return fail_with(std::move(wanted));
  // Tested before the path is taken apart, and with its own message, since the general sentence
  // about extensions wouldn't explain the refusal.
  if (has_control(*text)) return fail_with(std::string(id) + " writes only to a path without control characters");
  const std::filesystem::path path{std::string(*text)};
  // A relative path would depend on whatever folder the app happens to be running in.
  if (!path.is_absolute()) return fail_with(std::move(wanted));
  // The last part as written: a path ending in a separator names a folder, not a file.
  const std::string name = path.filename().string();
  // A named format narrows the list to one: with "dst", "/a/badge.pes" is refused.
  const bool fits = std::ranges::any_of(extensions, [&](const std::string& e) { return named_with(name, e); });
  if (!fits) return fail_with(std::move(wanted));
  return path;
}

// Wraps a row's body so that a told run has its path checked before anything is written and its
// outcome logged afterwards. The wrapper owns the body it is given and can be put round any row:
// one with no target simply runs.
zorl::commands::registry::CommandSpec<App>::RunFn told_write(zorl::commands::registry::CommandSpec<App>::RunFn body) {
  using namespace params_detail;
  return [body = std::move(body)](App& app, const Call& call) -> Reply {
    // Runs of any other origin go straight to the body, with no check and no log line.
    if (call.origin != Origin::Told) return body(app, call);
    // Read before the body runs, because for "file.save" it comes from the design in front, which
    // a body given the app may change.
    const std::optional<std::filesystem::path> target = target_of(app, call);
    // Without a path the body itself refuses: only a panel could name the file.
    if (!target) return body(app, call);
    if (writes_told_path(call.id)) {
      // Only the verdict is used; the body reads the path from the call again. A refusal returns
      // here, so the body never starts and nothing is logged.
      if (auto checked = check_told_path(call.id, call.params); !checked) {
        return std::unexpected(std::move(checked.error().message));
      }
    }
    Reply reply = body(app, call);
    // Failures are logged as well as successes, and the reply goes back to the caller unchanged.
    note_outcome(app, call.id, *target, reply);
    return reply;
  };
}

}  // namespace commands
}  // namespace tavelo::app
