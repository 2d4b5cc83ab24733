/*
 * Pins down the contract between command rows and whoever calls them: which parameters fit, what
 * the replies look like, and where a told run may write. The case table of calls goes first
 * through the registry's own schema walk and then, written out as JSON, through a Python
 * validator, so the two must agree. The fixture tests build a registry holding a single bound row
 * and run it against a real app state in a scratch folder. Origin decides the rules there: a told
 * call is held to the path check and noted in the log, while a window call may open a panel or
 * write under another extension.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/state/commands/command_params.hpp"
#include "app/state/command_support.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/documents/files.hpp"
#include "formats/formats.hpp"
#include "pattern/pattern.hpp"
#include "support/golden.hpp"
#include "zorl/core/json.hpp"

namespace {

using namespace command_test;
namespace fs = std::filesystem;
namespace commands = tavelo::app::commands;
using zorl::commands::registry::Effect;

// Parsing throws on malformed JSON, so a slip in one of the literals below stops the test instead
// of passing for an unfit call.
Value params(std::string_view text) { return Value::parse(text); }

// The literal fields of the rows with schemas, as the command table gives them; with
// this layer's schemas and examples they make the description agents read.
struct Literal {
  // The views point at string literals, which live as long as the program, so copying them into a
  // Spec leaves nothing dangling.
  std::string_view id;
  std::string_view label;
  std::string_view help;
  std::string_view group;
  std::vector<std::string_view> keys;
  Effect effect;
  bool headless;
};

// Order counts here: the first test compares these ids with schema_rows() element by element, so a
// new row has to stand at the same place in both. The vector is built once and returned by
// reference, which lets bound() compare an iterator from one call with the end() from another.
const std::vector<Literal>& literals() {
  static const std::vector<Literal> rows = {
      {"file.open", "Open design…", "Open a Tavelo design.", "File", {"Cmd+O"}, Effect::File, true},
      {"file.open_recent", "Open recent", "Open a design you had open lately.", "File", {}, Effect::File, true},
      {"file.save_as", "Save as…", "Save the design under a new name.", "File", {"Cmd+Shift+S"}, Effect::File, true},
      {"file.import_artwork",
       "Import artwork (image or SVG)…",
       "Bring a picture or an SVG in, to digitize over or to turn into stitches.",
       "File",
       {"Cmd+I"},
       Effect::Edit,
       true},
      {"file.import_stitches",
       "Import stitch file to edit…",
       "Open a DST, DSB, PES, JEF or EXP file's stitches to edit.",
       "File",
       {},
       Effect::Edit,
       true},
      {"file.insert_design",
       "Insert design…",
       "Bring another Tavelo design's objects into this one.",
       "File",
       {},
       Effect::Edit,
       true},
      {"file.export",
       "Export for machine…",
       "The machine file, its worksheet and the cutting lines.",
       "File",
       {"Cmd+E"},
       Effect::File,
       true},
      {"file.export_cut_lines",
       "Export cutting lines (SVG)…",
       "The cut lines as an SVG, for a cutter.",
       "File",
       {},
       Effect::File,
       true},
      {"file.export_preview",
       "Export preview image…",
       "A picture of the design as it will sew.",
       "File",
       {},
       Effect::File,
       true},
      {"edit.next_point",
       "Select next point",
       "Step through the shape's points and segments (the satin's stops in the Width tool, the letters of "
       "lettering).",
       "Edit",
       {"Tab"},
       Effect::Read,
       false},
      {"edit.previous_point",
       "Select previous point",
       "Step through the shape's points and segments (the satin's stops in the Width tool, the letters of "
       "lettering).",
       "Edit",
       {"Shift+Tab"},
       Effect::Read,
       false},
      {"object.key_object",
       "Key object",
       "Make this object or group the one the others line up with.",
       "Object",
       {},
       Effect::Read,
       true},
      {"design.auto_digitize",
       "Auto-digitize…",
       "Turn artwork into stitches (first bringing artwork in, if there's none).",
       "Design",
       {},
       Effect::Edit,
       true},
      {"view.appearance",
       "Appearance…",
       "Preferences ▸ Appearance: the theme, light or dark, the accent; or, given a mode, light, dark or the "
       "system's in the day and night themes.",
       "View",
       {},
       Effect::Read,
       false},
      {"window.show_design", "Show a design", "Bring the design in that tab to the front.", "Window", {}, Effect::Read, true},
  };
  return rows;
}

// A row as the table binds it: the literal fields, this layer's schemas and examples,
// and the bodies' closures.
Spec bound(std::string_view id) {
  // Start from the row the test support gives, since it carries the function that runs the
  // command; the steps below only replace what describes it.
  Spec spec = command_test::row(id);
  // An id without a literal, such as file.save or the empty one, keeps the descriptive fields that
  // row() gave it.
  if (const auto it = std::ranges::find(literals(), id, &Literal::id); it != literals().end()) {
    spec.label = it->label;
    spec.help = it->help;
    spec.group = it->group;
    spec.keys = it->keys;
    spec.effect = it->effect;
    spec.headless = it->headless;
  }
  // Set for every id, listed or not: an unlisted one gets the empty-object schemas and no
  // examples.
  spec.params = commands::params_of(id);
  spec.reply = commands::reply_of(id);
  spec.examples = commands::examples_of(id);
  return spec;
}

// The origin defaults to Told, so a call below that names none is under the stricter rules for
// tellers. On success the answer's text is the reply as JSON, on failure the reason.
Answer run_bound(App& app, std::string_view id, const Value& given, Origin origin = Origin::Told) {
  // A registry of one row keeps a case independent of the rest of the table, yet the call still
  // passes the registry's parameter check before the body.
  const Registry one(std::vector<Spec>{bound(id)});
  return answer_of(one.run_inner(app, id, given, origin));
}

// The closing newline is part of the text compared, so a golden file has to end with one.
std::string pretty(const Value& value) { return zorl::core::json::write(value) + "\n"; }

// ---- the schemas agents read ----

TEST(CommandParams, TheRowsWithSchemasAreTheFifteenOfTheTableInItsOrder) {
  std::vector<std::string_view> expected;
  for (const Literal& l : literals()) expected.push_back(l.id);
  const auto rows = commands::schema_rows();
  // Comparing whole vectors catches a missing row, an extra one, a duplicate and a changed order
  // alike.
  EXPECT_EQ(std::vector<std::string_view>(rows.begin(), rows.end()), expected);
  // Every other row takes nothing and answers an empty object.
  for (const std::string_view id : {"file.new", "file.save", "edit.undo", "object.align.left", "window.design.1", ""}) {
    SCOPED_TRACE(std::string(id));
    EXPECT_EQ(commands::params_of(id).to_json().dump(),
              R"({"additionalProperties":false,"properties":{},"type":"object"})");
    // The reply is compared with the params text just checked, so the one literal above holds for
    // both sides.
    EXPECT_EQ(commands::reply_of(id).to_json().dump(), commands::params_of(id).to_json().dump());
    EXPECT_TRUE(commands::examples_of(id).empty());
    EXPECT_TRUE(bound(id).takes_no_params());
  }
  // The builder's one lookup gives the same three parts.
  for (const std::string_view id : commands::schema_rows()) {
    // Both ways of asking must agree for every row, or the built table could differ from what the
    // other tests here examine through the three separate lookups.
    const commands::RowSchemas together = commands::schemas_of(id);
    EXPECT_EQ(together.params.to_json(), commands::params_of(id).to_json()) << id;
    EXPECT_EQ(together.reply.to_json(), commands::reply_of(id).to_json()) << id;
    EXPECT_EQ(together.examples, commands::examples_of(id)) << id;
  }
}

TEST(CommandParams, EachDescriptionMatchesItsGoldenFile) {
  const fs::path folder = fs::path(TAVELO_TEST_DATA_DIR) / "commands";
  for (const std::string_view id : commands::schema_rows()) {
    SCOPED_TRACE(std::string(id));
    // The golden file is named after the id, so file.open is held to commands/file.open.json; a
    // new row or a changed label, help text, schema or example needs its file brought up to date.
    test_support::expect_golden(pretty(bound(id).describe().get()), folder / (std::string(id) + ".json"));
  }
}

TEST(CommandParams, OnlyTheRowsThatNeedAValueKeepOutOfThePalette) {
  for (const std::string_view id : commands::schema_rows()) {
    // These three rows have a required parameter. takes_no_params() is expected to be true even
    // for file.open, which does take a path, because that path may be left out.
    const bool required = id == "file.open_recent" || id == "object.key_object" || id == "window.show_design";
    EXPECT_EQ(bound(id).takes_no_params(), !required) << id;
  }
}

// Calls every schema must take or refuse, checked by the registry's own walk and, in
// the same run, by an independent JSON Schema validator.
struct ParamCase {
  // One call to one row, with the exact message its refusal must give.
  std::string_view id;
  std::string_view params;
  std::string_view problem;  // empty: the call fits
};

// The table feeds two tests, so a case added here is checked by the registry's walk and by the
// Python validator. An index of 7 or 9 fits because a schema is looked up by id alone and can't
// know how many recent designs or tabs there are; only the floor of 0 is its business.
const std::vector<ParamCase>& calls() {
  static const std::vector<ParamCase> cases = {
      {"file.open", R"({"path": "/a/b.tavel"})", ""},
      {"file.open", R"({"path": ""})", "path: its length must be at least 1"},
      {"file.open", R"({"path": 3})", "path: must be text, not a number"},
      {"file.open", R"({"file": "/a/b.tavel"})", "file: isn't a parameter (it takes path)"},
      {"file.open_recent", R"({"index": 0})", ""},
      {"file.open_recent", R"({"index": 7})", ""},
      {"file.open_recent", R"({"index": -3})", "index: it must be at least 0"},
      {"file.open_recent", R"({})", "index: is required"},
      {"file.open_recent", R"({"index": 1.5})", "index: must be a whole number, not 1.5"},
      {"file.open_recent", R"({"index": "2"})", "index: must be a whole number, not text"},
      {"file.save_as", R"({"path": "/a/ünïcode.tavel"})", ""},
      {"file.export", R"({"path": "/a/b.svg", "format": "svg"})", ""},
      {"file.export", R"({"format": "dsb"})", ""},
      {"file.export", R"({"path": "/a/b.pes", "format": "PES"})",
       R"(format: "PES" isn't one of "dst", "dsb", "pes", "pec", "exp", "jef", "svg")"},
      {"file.export_cut_lines", R"({"path": ""})", "path: its length must be at least 1"},
      {"object.key_object", R"({"id": 12})", ""},
      {"object.key_object", R"({"id": -1})", "id: it must be at least 0"},
      {"object.key_object", R"({})", "id: is required"},
      {"view.appearance", R"({"mode": "system"})", ""},
      {"view.appearance", R"({"mode": "Dark"})", R"(mode: "Dark" isn't one of "system", "light", "dark")"},
      {"view.appearance", R"({"mode": true})", "mode: must be one of its choices, not true or false"},
      {"window.show_design", R"({"index": 9})", ""},
      {"window.show_design", R"({"index": -3})", "index: it must be at least 0"},
      {"edit.next_point", R"({"forward": true})", "forward: isn't a parameter (this takes none)"},
  };
  return cases;
}

TEST(CommandParams, TheRegistrysWalkTakesExactlyTheFittingCalls) {
  for (const ParamCase& c : calls()) {
    SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
    // validate() gives nothing when the call fits and otherwise the list of problems.
    const auto problems = commands::params_of(c.id).validate(params(c.params));
    if (c.problem.empty()) {
      EXPECT_FALSE(problems.has_value()) << (problems ? problems->front() : "");
    } else {
      // An ASSERT, because the next line dereferences the optional.
      ASSERT_TRUE(problems.has_value());
      // The list must hold exactly this one message, so a case may break only one rule. {"file":
      // …} for file.open qualifies: the unknown name is reported, and the absent path adds nothing
      // since it is optional.
      EXPECT_EQ(*problems, std::vector<std::string>{std::string(c.problem)});
    }
  }
  for (const std::string_view id : commands::schema_rows()) {
    // The examples are shown to agents as calls to copy, so each has to pass its own row's check.
    for (const Json& example : commands::examples_of(id)) {
      EXPECT_FALSE(commands::params_of(id).validate(example.get()).has_value()) << id << " " << example.text();
    }
  }
}

bool has_jsonschema(const std::string& python) {
  // The shell's status is 0 only when the interpreter starts and the import succeeds; a missing
  // interpreter and a missing module both count as no. The output is dropped to keep the probe's
  // errors out of the test log.
  return std::system((python + " -c 'import jsonschema' >/dev/null 2>&1").c_str()) == 0;
}

// Debian's python3-jsonschema under the system's Python, else whichever Python the
// path finds first; empty when neither has the module.
std::string python() {
  // The order is the preference: the fixed system path is tried before whatever the search path
  // offers.
  for (const std::string candidate : {"/usr/bin/python3", "python3"}) {
    if (has_jsonschema(candidate)) return candidate;
  }
  return {};
}

// Takes the rows file as its first argument. Each params and reply schema is checked for being
// well formed under both drafts, while the calls are tried only under 2020-12. Faults are gathered
// and printed together, so one run shows them all, and the exit code is 1 if there are any. In
// this raw literal the \n reaches Python as an escape, and a closing parenthesis directly followed
// by a double quote would end the script early.
constexpr std::string_view check_script = R"(import json, sys
from jsonschema import Draft7Validator, Draft202012Validator
rows = json.load(open(sys.argv[1], encoding="utf-8"))
wrong = []
for row in rows:
    for side in ("params", "reply"):
        for meta in (Draft7Validator, Draft202012Validator):
            try:
                meta.check_schema(row[side])
            except Exception as e:
                wrong.append("%s %s against %s: %s" % (row["id"], side, meta.__name__, e.message))
    check = Draft202012Validator(row["params"])
    for call in row["fit"]:
        for e in check.iter_errors(call):
            wrong.append("%s refused %s: %s" % (row["id"], json.dumps(call), e.message))
    for call in row["unfit"]:
        if check.is_valid(call):
            wrong.append("%s took %s" % (row["id"], json.dumps(call)))
print("\n".join(wrong) if wrong else "%d rows checked" % len(rows))
sys.exit(1 if wrong else 0)
)";

TEST(CommandParams, AnIndependentValidatorTakesTheSchemasExamplesAndRefusals) {
  const std::string interpreter = python();
  // A missing module fails the test instead of skipping it, so the independent check can't drop
  // out unnoticed; FAIL also returns here, before an empty interpreter name gets into a command.
  if (interpreter.empty()) FAIL() << "the schema check needs Python's jsonschema (Debian: python3-jsonschema)";
  test_support::Scratch scratch;
  Value rows = Value::array();
  for (const std::string_view id : commands::schema_rows()) {
    Value row = Value::object();
    row["id"] = std::string(id);
    row["params"] = commands::params_of(id).to_json();
    row["reply"] = commands::reply_of(id).to_json();
    // Both lists are made even if they stay empty, because the script reads both from every row;
    // file.import_artwork, for one, has no call in the table to put in either.
    row["fit"] = Value::array();
    row["unfit"] = Value::array();
    for (const Json& example : commands::examples_of(id)) row["fit"].push_back(example.get());
    for (const ParamCase& c : calls()) {
      // A case with no expected problem goes to the calls the validator must accept, any other to
      // those it must refuse. Only the verdict is compared, since the validator words its messages
      // differently.
      if (c.id == id) row[c.problem.empty() ? "fit" : "unfit"].push_back(params(c.params));
    }
    rows.push_back(std::move(row));
  }
  test_support::write_file(scratch / "rows.json", zorl::core::json::write(rows));
  test_support::write_file(scratch / "check.py", check_script);
  // The single quotes keep a scratch path with spaces in one piece. Standard error is joined to
  // standard output so that a Python traceback ends up in the failure message.
  const std::string command = interpreter + " '" + (scratch / "check.py").string() + "' '" +
                              (scratch / "rows.json").string() + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  // fgets fills at most 511 characters and a terminator at a time; a longer line arrives in
  // pieces, which the loop joins again.
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  // pclose waits for the script and returns its wait status, which is 0 only for a normal exit
  // with code 0.
  const int status = ::pclose(pipe);
  EXPECT_EQ(status, 0) << out;
  // The count guards against a run that checked too little, and has to change with the number of
  // rows. As standard error is mixed in, even a warning from Python makes this comparison fail.
  EXPECT_EQ(out, "15 rows checked\n");
}

// ---- the registry refuses unfit values before the row runs ----

struct RefusedCase : ::testing::Test, state_test::StateTest {};

TEST_F(RefusedCase, ANegativeIndexOrAWrongCaseModeNeverReachesItsBody) {
  // The design is saved and then replaced by a new one, so that the front starts as Untitled with
  // no path and any body that ran by mistake would show.
  const fs::path latest = scratch / "latest.tavel";
  app.front.design = state_test::design_with("Latest", 1);
  save_project_to(app, latest);
  new_design(app, host);
  // Replaces the whole list, so index 0 is this file whatever the steps above left there.
  app.library.recent = {latest.string()};
  // Kept from before the refused calls, to compare with afterwards.
  const std::size_t tabs = app.tab_count();
  const auto appearance = app.library.appearance;

  struct Case {
    std::string_view id;
    std::string_view params;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"file.open_recent", R"({"index": -3})", "the params don't fit: index: it must be at least 0"},
      {"file.open_recent", R"({})", "the params don't fit: index: is required"},
      {"window.show_design", R"({"index": -3})", "the params don't fit: index: it must be at least 0"},
      {"window.show_design", R"({})", "the params don't fit: index: is required"},
      {"object.key_object", R"({"id": -1})", "the params don't fit: id: it must be at least 0"},
      {"view.appearance", R"({"mode": "Dark"})",
       R"(the params don't fit: mode: "Dark" isn't one of "system", "light", "dark")"},
      {"file.save_as", R"({"path": ""})", "the params don't fit: path: its length must be at least 1"},
  };
  for (const Case& c : cases) {
    // Fitting the schema isn't a rule for tellers alone: a call from the window is refused in the
    // same words.
    for (const Origin origin : {Origin::Told, Origin::Window}) {
      SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
      const Answer answer = run_bound(app, c.id, params(c.params), origin);
      EXPECT_FALSE(answer.ok);
      EXPECT_EQ(answer.text, c.text);
    }
  }
  // A refusal must leave no trace: the same tabs, the same design in front, the same appearance,
  // no path taken on and no panel opened, even for the window's save with an empty path.
  EXPECT_EQ(app.tab_count(), tabs);
  EXPECT_EQ(app.front.tab_name(), "Untitled");
  EXPECT_EQ(app.library.appearance, appearance);
  EXPECT_FALSE(app.front.path.has_value());
  EXPECT_TRUE(host.panels_opened.empty());

  // The fitting values still run: the latest design opens, and a mode is set.
  EXPECT_TRUE(run_bound(app, "file.open_recent", params(R"({"index": 0})")).ok);
  // The lower-case name comes from the file, latest.tavel, and not from the design's own name,
  // Latest.
  EXPECT_EQ(app.front.tab_name(), "latest");
  EXPECT_TRUE(run_bound(app, "view.appearance", params(R"({"mode": "dark"})")).ok);
  EXPECT_EQ(app.library.appearance, tavelo::production::Appearance::Dark);
}

// The registry checks no reply, so the bodies' own answers are held to the schemas here.
TEST_F(RefusedCase, TheBodiesAnswerWhatTheirReplySchemasDescribe) {
  const fs::path star = scratch / "star.tavel";
  app.front.design = state_test::design_with("Star", 2);
  save_project_to(app, star);
  app.library.recent = {star.string()};
  tavelo::pattern::Pattern sewn;
  // Lays 30 stitches in three rows of ten: x is the remainder and y the quotient, so i = 23 gives
  // (3, 2).
  for (std::int32_t i = 0; i < 30; ++i) sewn.stitches.push_back({i % 10, i / 10, tavelo::pattern::Cmd::Stitch});
  sewn.stitches.push_back({0, 0, tavelo::pattern::Cmd::End});
  sewn.colours.push_back({tavelo::Rgb{20, 20, 200}, "Blue"});
  // The stitch file is made by the product's own DST writer, so the import below reads real file
  // bytes and no binary sample has to be kept.
  const auto bytes = tavelo::formats::write(tavelo::formats::Format::Dst, sewn, "test");
  ASSERT_TRUE(bytes);
  const fs::path logo = scratch / "logo.dst";
  test_support::write_file(logo, std::string(bytes->begin(), bytes->end()));
  auto with_path = [](const fs::path& p) {
    Value given = Value::object();
    given["path"] = p.string();
    return given;
  };

  struct Case {
    std::string_view id;
    Value params;
    // When empty, the text isn't compared and only the schema is checked; file.save_as needs this
    // because its reply holds a path in the scratch folder.
    std::string_view reply;
  };
  // Keep the order of the stitch import and the cut lines: the export counts one shape because the
  // import has just left its one object selected.
  const std::vector<Case> cases = {
      {"file.open", with_path(star), R"({"design":"star"})"},
      {"file.open_recent", params(R"({"index": 0})"), "{}"},
      {"file.save_as", with_path(scratch / "copy.tavel"), ""},
      {"file.insert_design", with_path(star), R"({"objects":2})"},
      {"file.import_stitches", with_path(logo), R"({"objects":1})"},
      // What was brought in last is selected, and is what is cut.
      {"file.export_cut_lines", with_path(scratch / "cut.svg"), R"({"shapes":1})"},
      {"file.export_preview", with_path(scratch / "preview.png"), "{}"},
      {"object.key_object", params(R"({"id": 1})"), "{}"},
      {"view.appearance", params(R"({"mode": "light"})"), "{}"},
      {"window.show_design", params(R"({"index": 9})"), "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id));
    // Goes to the registry directly instead of through run_bound, because the schema check needs
    // the reply as a value and an Answer carries text.
    const Registry one(std::vector<Spec>{bound(c.id)});
    const auto result = one.run_inner(app, c.id, c.params, Origin::Told);
    ASSERT_TRUE(result.has_value()) << result.error().text();
    if (!c.reply.empty()) {
      EXPECT_EQ(result->text(), c.reply);
    }
    const auto problems = commands::reply_of(c.id).validate(result->get());
    EXPECT_FALSE(problems.has_value()) << result->text() << ": " << (problems ? problems->front() : "");
  }
  // The point steps answer whether they moved, from wherever the keyboard is.
  for (const std::string_view id : {"edit.next_point", "edit.previous_point"}) {
    const Spec spec = bound(id);
    const Value none = Value::object();
    // Calls the row's function itself, so this looks at the body's answer alone, without the
    // registry's checks around it. Having nowhere to step is a normal reply of false, not an
    // error.
    const auto reply = spec.run_fn(app, zorl::commands::registry::Call{id, none, Origin::Window});
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->text(), R"({"stepped":false})");
    EXPECT_FALSE(commands::reply_of(id).validate(reply->get()).has_value());
  }
}

// ---- the files a told run writes ----

TEST(CommandParams, AToldPathMustBeAbsoluteAndOfTheRowsKind) {
  // Shared by two refusals, the one for a path with no machine extension and the one for an
  // unknown format, so both must list the extensions in the same order.
  const std::string any_format = ".dst, .dsb, .pes, .pec, .exp, .jef or .svg";
  struct Case {
    std::string_view id;
    std::string params;
    std::string refusal;  // empty: taken
  };
  const std::string design = "file.save_as writes only to an absolute path ending in .tavel";
  const std::string machine = "file.export writes only to an absolute path ending in a machine file's extension: " +
                              any_format;
  const std::string svg = "file.export_cut_lines writes only to an absolute path ending in .svg";
  const std::string png = "file.export_preview writes only to an absolute path ending in .png";
  const std::vector<Case> cases = {
      {"file.save_as", R"({"path": "/home/maker/badge.tavel"})", ""},
      {"file.save_as", R"({"path": "/home/maker/BADGE.TaVeL"})", ""},
      {"file.save_as", R"({"path": "/home/maker/../maker/badge.tavel"})", ""},
      {"file.save_as", R"({"path": "badge.tavel"})", design},
      {"file.save_as", R"({"path": "./badge.tavel"})", design},
      {"file.save_as", R"({"path": "~/badge.tavel"})", design},
      {"file.save_as", R"({"path": "/home/maker/.bashrc"})", design},
      {"file.save_as", R"({"path": "/home/maker/badge.tavel.bak"})", design},
      {"file.save_as", R"({"path": "/home/maker/badgetavel"})", design},
      {"file.save_as", R"({"path": "/home/maker/.tavel"})", design},
      {"file.save_as", R"({"path": "/home/maker/badge.tavel/"})", design},
      {"file.save_as", R"({"path": "/home/maker/.profile\u0000.tavel"})",
       "file.save_as writes only to a path without control characters"},
      {"file.save_as", R"({"path": "/home/maker/x\n2026 forged line.tavel"})",
       "file.save_as writes only to a path without control characters"},
      {"file.save_as", R"({})", design},
      {"file.export", R"({"path": "/m/badge.dst"})", ""},
      {"file.export", R"({"path": "/m/badge.JEF"})", ""},
      {"file.export", R"({"path": "/m/badge cut.svg"})", ""},
      {"file.export", R"({"path": "/m/badge.tavel"})", machine},
      {"file.export", R"({"path": "/m/badge"})", machine},
      {"file.export", R"({"path": "m/badge.dst"})", machine},
      {"file.export", R"({"path": "/m/badge.pes", "format": "pes"})", ""},
      {"file.export", R"({"path": "/m/BADGE.PES", "format": "pes"})", ""},
      {"file.export", R"({"path": "/m/badge.dst", "format": "pes"})",
       "file.export with format pes writes only to an absolute path ending in .pes"},
      {"file.export", R"({"path": "/m/badge.pes", "format": "../x"})",
       "file.export writes only the formats " + any_format},
      {"file.export_cut_lines", R"({"path": "/m/badge cut.svg"})", ""},
      {"file.export_cut_lines", R"({"path": "/m/badge.png"})", svg},
      {"file.export_preview", R"({"path": "/m/badge.PNG"})", ""},
      {"file.export_preview", R"({"path": "/m/badge.svg"})", png},
      {"file.export_preview", R"({"path": "relative/badge.png"})", png},
      {"file.open", R"({"path": "/m/badge.tavel"})", "file.open writes no file"},
      {"file.save", R"({})", "file.save writes no file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.params);
    const auto checked = commands::check_told_path(c.id, params(c.params));
    if (c.refusal.empty()) {
      ASSERT_TRUE(checked.has_value()) << checked.error().message;
      // Paths compare by their elements without touching the disk, so this also shows that
      // /home/maker/../maker/badge.tavel comes back with its dots, not shortened.
      EXPECT_EQ(*checked, fs::path(params(c.params)["path"].get<std::string>()));
    } else {
      ASSERT_FALSE(checked.has_value());
      EXPECT_EQ(checked.error().message, c.refusal);
    }
  }
  // These rows take their target from the caller. file.save is in the second list although it
  // writes a file, because it takes no path and goes back to the design's own.
  for (const std::string_view id : {"file.save_as", "file.export", "file.export_cut_lines", "file.export_preview"}) {
    EXPECT_TRUE(commands::writes_told_path(id)) << id;
  }
  for (const std::string_view id : {"file.save", "file.open", "file.import_stitches", "file.insert_design"}) {
    EXPECT_FALSE(commands::writes_told_path(id)) << id;
  }
}

// Two objects with only the first selected: a cut-line export that answers one shape has therefore
// kept to the selection.
struct ToldWriteCase : ::testing::Test, state_test::StateTest {
  ToldWriteCase() {
    app.front.design = state_test::design_with("Badge", 2);
    const tavelo::ObjectId first = app.front.design.objects[0].id;
    app.front.selection = {first};
  }
  // Lies under the scratch folder, so lines from another test or from an installed copy can't get
  // in.
  fs::path log_file() const { return scratch / "data" / "logs" / "app.log"; }
  // The told lines of the product's log, without their time stamps.
  std::vector<std::string> told_lines() const {
    std::vector<std::string> lines;
    std::string text = test_support::read_file(log_file());
    std::size_t at = 0;
    while (at < text.size()) {
      // find gives npos for a last line without a newline, and min turns that into the end of the
      // text. For "a\nb" the pieces are 0 to 1 and 2 to 3, after which at is 4 and the loop ends.
      const std::size_t end = std::min(text.find('\n', at), text.size());
      const std::string line = text.substr(at, end - at);
      // Cuts at the first " told " and drops its leading space, so a stamp followed by " told
      // file.save wrote /p" yields "told file.save wrote /p". The first match is the right one
      // even if the path contains the word again.
      if (const std::size_t told = line.find(" told "); told != std::string::npos)
        lines.push_back(line.substr(told + 1));
      at = end + 1;
    }
    return lines;
  }
  std::vector<fs::path> files_in(const fs::path& folder) const {
    std::vector<fs::path> found;
    // The directory iterator throws on a folder that doesn't exist; for the tests that simply
    // means no files.
    if (!fs::exists(folder)) return found;
    // Goes into subfolders and lists the folders themselves too, so a stray empty directory is
    // also noticed.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) found.push_back(entry.path());
    return found;
  }
};

TEST_F(ToldWriteCase, ARefusedPathWritesNothingAndLogsNothing) {
  const fs::path out = scratch / "out";
  fs::create_directories(out);
  const fs::path was = fs::current_path();
  // The working directory belongs to the whole process and must be put back before the test ends.
  // Until then use EXPECT only, since a failing ASSERT would return past the line that restores
  // it.
  fs::current_path(out);  // where a relative path would land
  struct Case {
    std::string_view id;
    std::string path;
  };
  // The NUL is built as a one-character string because the literal "\0" would be taken as empty
  // and the case would lose its point.
  const std::vector<Case> cases = {
      {"file.save_as", "badge.tavel"},
      {"file.save_as", (out / "badge.txt").string()},
      {"file.save_as", (out / "badge.tavel").string() + std::string(1, '\0') + ".tavel"},
      {"file.export_cut_lines", "cut.svg"},
      {"file.export_cut_lines", (out / "cut.tavel").string()},
      {"file.export_preview", "preview.png"},
      {"file.export_preview", (out / "preview.svg").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.path);
    Value given = Value::object();
    given["path"] = c.path;
    const Answer answer = run_bound(app, c.id, given);
    EXPECT_FALSE(answer.ok);
    // The caller gets the path rule's own words with nothing put in front. Each case has to be one
    // that check_told_path refuses, as its error is read here without asking first.
    EXPECT_EQ(answer.text, commands::check_told_path(c.id, given).error().message);
  }
  fs::current_path(was);
  // Looks at every place a refused write could show: the folder, the design's path, the toasts,
  // the panels and the log.
  EXPECT_TRUE(files_in(out).empty());
  EXPECT_FALSE(app.front.path.has_value());
  EXPECT_TRUE(app.toasts.empty());
  EXPECT_TRUE(host.panels_opened.empty());
  EXPECT_TRUE(told_lines().empty());
}

TEST_F(ToldWriteCase, AnAcceptedPathIsWrittenAndLogged) {
  // The upper-case extension must be accepted and also kept as given in the file name, the reply
  // and the log.
  const fs::path design = scratch / "out" / "Badge.TAVEL";
  const fs::path cut = scratch / "out" / "badge cut.svg";
  const fs::path preview = scratch / "out" / "badge.png";
  fs::create_directories(design.parent_path());
  auto with_path = [](const fs::path& p) {
    Value given = Value::object();
    given["path"] = p.string();
    return given;
  };

  const Answer saved = run_bound(app, "file.save_as", with_path(design));
  ASSERT_TRUE(saved.ok) << saved.text;
  Value reply = Value::object();
  // The expected reply is built as JSON and dumped, so any character in the scratch path that
  // needs escaping is escaped as in the real one.
  reply["path"] = design.string();
  EXPECT_EQ(saved.text, reply.dump());
  EXPECT_TRUE(fs::is_regular_file(design));

  const Answer shapes = run_bound(app, "file.export_cut_lines", with_path(cut));
  EXPECT_EQ(shapes.text, R"({"shapes":1})");
  EXPECT_TRUE(fs::is_regular_file(cut));

  const Answer pictured = run_bound(app, "file.export_preview", with_path(preview));
  EXPECT_TRUE(pictured.ok) << pictured.text;
  EXPECT_TRUE(fs::is_regular_file(preview));

  // A told save goes back to the design's own file, and is noted too.
  app.mark_changed();
  // No path is given: the earlier save as made Badge.TAVEL the design's own file, and the log line
  // expected below names it.
  EXPECT_TRUE(run_bound(app, "file.save", Value::object()).ok);

  // A write that fails is noted with its reason; it leaves no file.
  test_support::write_file(scratch / "a file", "not a folder");
  // The parent is a regular file, so the write fails for any user; a folder without write
  // permission wouldn't stop root. The path itself is absolute and ends in .tavel, so it passes
  // the path rule and the failure comes from the disk.
  const fs::path nowhere = scratch / "a file" / "x.tavel";
  const Answer failed = run_bound(app, "file.save_as", with_path(nowhere));
  EXPECT_FALSE(failed.ok);
  EXPECT_FALSE(fs::exists(nowhere));

  const std::vector<std::string> expected = {
      "told file.save_as wrote " + design.string(),
      "told file.export_cut_lines wrote " + cut.string(),
      "told file.export_preview wrote " + preview.string(),
      "told file.save wrote " + design.string(),
      "told file.save_as to " + nowhere.string() + " failed: " + failed.text,
  };
  // The whole list is compared, so the order of the runs, one line for each and no further told
  // lines are all checked.
  EXPECT_EQ(told_lines(), expected);
}

// The path rule refuses control characters, but file.save takes no path to check, so a name like
// this still reaches the log and has to be made harmless there. A raw line break would split the
// entry and let the rest of the name stand as a line of its own.
TEST_F(ToldWriteCase, ANameWithALineBreakStaysOnOneLineOfTheLog) {
  // A person saved under this name; a teller's save goes back to it.
  const fs::path odd = scratch / "two\nlines.tavel";
  save_project_to(app, odd);
  app.mark_changed();
  EXPECT_TRUE(run_bound(app, "file.save", Value::object()).ok);
  std::string expected = "told file.save wrote " + odd.string();
  // The log shows each line break as a question mark, so the name ends in two?lines.tavel; the
  // file on disk keeps its real name.
  std::ranges::replace(expected, '\n', '?');
  EXPECT_EQ(told_lines(), std::vector<std::string>{expected});
}

TEST_F(ToldWriteCase, APersonsPathIsNotHeldToTheToldRule) {
  // The Save panel and the person's own values go where the person says.
  const fs::path odd = scratch / "badge.backup";
  Value given = Value::object();
  given["path"] = odd.string();
  const Answer saved = run_bound(app, "file.save_as", given, Origin::Window);
  EXPECT_TRUE(saved.ok) << saved.text;
  EXPECT_TRUE(fs::is_regular_file(odd));
  // Without a path the person still gets the panel, and a teller the refusal.
  EXPECT_TRUE(run_bound(app, "file.export_preview", Value::object(), Origin::Window).ok);
  // One panel from the export without a path; the save above had its path and opened none.
  EXPECT_EQ(host.panels_opened.size(), 1u);
  // A missing path is answered with the refusal to open a dialog, not with the path rule's
  // message, although check_told_path would refuse such params as well.
  EXPECT_EQ(run_bound(app, "file.export_preview", Value::object()).text, dialog_refusal("file.export_preview"));
  // Runs from the window aren't noted as told, whether they wrote a file or opened a panel.
  EXPECT_TRUE(told_lines().empty());
}

TEST_F(ToldWriteCase, ARefusedPathIsRefusedBeforeTheWindowIsWaitedFor) {
  // With this sheet open, a told save that passes the path rule has to wait.
  app.open_sheet(SheetKind::Limits);
  Value given = Value::object();
  given["path"] = "badge.tavel";
  // A relative path can't become acceptable by waiting, so the caller hears of it at once, even
  // with the sheet open.
  EXPECT_EQ(run_bound(app, "file.save_as", given).text,
            "file.save_as writes only to an absolute path ending in .tavel");
  // The same call with a path that passes gets as far as the wait, which shows that the sheet was
  // in the way all along and that only the order of the checks decided the first answer.
  given["path"] = (scratch / "badge.tavel").string();
  EXPECT_EQ(run_bound(app, "file.save_as", given).text,
            "file.save_as waits: a sheet or Preferences is open in Tavelo's window");
  // Being told to wait is a refusal too: nothing is queued or written by the time the answer comes
  // back.
  EXPECT_FALSE(fs::exists(scratch / "badge.tavel"));
}

}  // namespace
