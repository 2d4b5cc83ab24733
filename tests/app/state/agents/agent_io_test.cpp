// The file commands agents and scripts run with a path: the export of the machine file
// (its format from "format", the path or the Export sheet, its reply and its refusals)
// and the import of artwork (pictures behind the design, SVG shapes in front), directly
// and through the command table with its told-path rule; and the windowless application
// leaving the person's files as they were.
#include "app/state/agents/agent_io.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/state/core/app.hpp"
#include "app/state/commands/command_params.hpp"
#include "app/state/commands/command_table.hpp"
#include "formats/formats.hpp"
#include "product/tavelo.hpp"
#include "project/project.hpp"
#include "app/state/state_support.hpp"
#include "zorl/commands/registry.hpp"
#include "app/state/documents/document_forms.hpp"
#include "app/state/documents/files.hpp"

namespace agent_io_test {

using namespace state_test;
using tavelo::formats::Format;
using zorl::commands::registry::Call;
using zorl::commands::registry::Origin;
using zorl::commands::registry::Value;
namespace fs = std::filesystem;

Value params(std::string_view text) { return Value::parse(text); }

// "format" is left out when none is given, while an empty text is still passed on. The two are
// different requests: the first falls back to the path or the sheet, the second is refused.
Value with_path(const fs::path& path, std::optional<std::string_view> format = std::nullopt) {
  Value given = Value::object();
  given["path"] = path.string();
  if (format) given["format"] = std::string(*format);
  return given;
}

// Every file under `folder`, relative to it, sorted.
std::vector<std::string> files_in(const fs::path& folder) {
  std::vector<std::string> out;
  // A folder that was never made counts as empty; the iterator would throw on it.
  if (!fs::exists(folder)) return out;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Folders are skipped, so a folder put in the way of an export doesn't show up as a written
    // file.
    if (entry.is_regular_file()) out.push_back(fs::relative(entry.path(), folder).string());
  }
  // The iterator promises no order, and the tests compare with fixed lists. The sort goes by byte,
  // so capitals come before small letters: badge.PES before badge.dst.
  std::ranges::sort(out);
  return out;
}

// The bytes go through a std::string; turning each char into an unsigned byte keeps values above
// 127 intact, so a char of -1 becomes 255.
std::vector<std::uint8_t> bytes_of(const fs::path& file) {
  const std::string text = test_support::read_file(file);
  return {text.begin(), text.end()};
}

// ---- the format an export writes ----

TEST(AgentExportFormat, RequestedThenPathThenSheet) {
  struct Case {
    std::string_view path;
    std::optional<std::string_view> requested;
    Format chosen;
    std::optional<Format> format;  // none: refused with `refusal`
    std::string_view refusal;
  };
  // The last extension counts, in any case, so badge.tar.jef is a .jef. A name that is only ".dst"
  // has no extension, and a path ending in a slash has no file name. A request isn't trimmed: "dst
  // " with its space is unknown.
  const std::vector<Case> cases = {
      {"/m/badge.PES", std::nullopt, Format::Dst, Format::Pes, ""},
      {"/m/badge.tar.jef", std::nullopt, Format::Dst, Format::Jef, ""},
      {"/m/Badge.Svg", std::nullopt, Format::Dst, Format::Svg, ""},
      // No format in the name: the sheet's choice.
      {"/m/badge.txt", std::nullopt, Format::Jef, Format::Jef, ""},
      {"/m/badge", std::nullopt, Format::Exp, Format::Exp, ""},
      {"/m/.dst", std::nullopt, Format::Pec, Format::Pec, ""},
      {"/m/badge.dstx", std::nullopt, Format::Pec, Format::Pec, ""},
      {"/m/badge.", std::nullopt, Format::Pec, Format::Pec, ""},
      {"/m/badge.pes/", std::nullopt, Format::Dsb, Format::Dsb, ""},
      {"/m/badge.\xff\xfe\x41", std::nullopt, Format::Dsb, Format::Dsb, ""},
      // A requested format wins over the sheet, and over a name that says none.
      {"/m/badge.txt", "pes", Format::Dst, Format::Pes, ""},
      {"/m/badge", "PES", Format::Dst, Format::Pes, ""},
      {"/m/badge.dst", "dst", Format::Jef, Format::Dst, ""},
      {"/m/badge.DST", "dst", Format::Jef, Format::Dst, ""},
      // The two named disagree, or the request names nothing Tavelo writes.
      {"/m/badge.dst", "jef", Format::Dst, std::nullopt, "/m/badge.dst names a .dst file, not .jef"},
      {"/m/BADGE.PES", "exp", Format::Dst, std::nullopt, "/m/BADGE.PES names a .pes file, not .exp"},
      {"/m/badge.dst", "xyz", Format::Dst, std::nullopt, "Tavelo doesn't write .xyz files"},
      {"/m/badge.dst", "", Format::Dst, std::nullopt, "Tavelo doesn't write . files"},
      {"/m/badge.txt", "dst ", Format::Dst, std::nullopt, "Tavelo doesn't write .dst  files"},
  };
  for (const Case& c : cases) {
    // The trace shows an absent request as "(none)", so that it can't be mistaken for the empty
    // one.
    SCOPED_TRACE(std::string(c.path) + " / " + std::string(c.requested.value_or("(none)")));
    const auto format = tavelo::app::agent_io::export_format(c.path, c.requested, c.chosen);
    if (c.format) {
      ASSERT_TRUE(format.has_value()) << format.error().message;
      EXPECT_EQ(*format, *c.format);
    } else {
      ASSERT_FALSE(format.has_value());
      EXPECT_EQ(format.error().message, c.refusal);
    }
  }
}

// ---- the export ----

struct AgentExport : ::testing::Test, StateTest {
  // Three objects to sew and no worksheet, so a plain export leaves a single file. Tests that want
  // files beside it turn the worksheet on themselves.
  AgentExport() {
    app.front.design = design_with("Badge", 3);
    app.worksheet = false;
    fs::create_directories(out);
  }
  std::expected<zorl::commands::registry::Json, std::string> export_to(const fs::path& path,
                                                                       std::optional<std::string_view> format = {}) {
    // The path travels twice, in the parameters and as the argument. This goes straight to the
    // export, past the table's rule on paths, so it can reach names the table would refuse.
    const Value given = with_path(path, format);
    return app.export_for_agent(Call{"file.export", given, Origin::Told}, path.string());
  }
  // What the told table runs: the row with its schemas, its told-path rule and its log.
  std::expected<zorl::commands::registry::Json, zorl::commands::registry::Error> told(std::string_view id,
                                                                                      const Value& given) {
    return commands::registry().run_inner(app, id, given, Origin::Told);
  }
  // Its initialiser needs scratch, which comes from the StateTest base and so exists already. The
  // constructor's body then makes the folder.
  fs::path out = scratch / "out";
};

TEST_F(AgentExport, WritesTheFormatTheCallOrThePathOrTheSheetNames) {
  // In the rows, chosen is the Export sheet's format and written the one expected on disk. They
  // differ wherever the call or the path decides, which shows that the sheet was overruled.
  struct Case {
    std::string name;
    std::optional<std::string_view> format;
    Format chosen;
    Format written;
  };
  const std::vector<Case> cases = {
      {"badge.PES", std::nullopt, Format::Dst, Format::Pes},
      {"badge.dst", std::nullopt, Format::Pes, Format::Dst},
      {"badge.exp", "exp", Format::Dst, Format::Exp},
      {"plain", "jef", Format::Dst, Format::Jef},
      // The told table refuses a name like this first; the export itself writes the
      // sheet's format to it.
      {"badge.txt", std::nullopt, Format::Dsb, Format::Dsb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew for each row, because the rows share one app and one folder. The list at the end of
    // the test therefore covers the files of the whole loop.
    app.export_format() = c.chosen;
    const fs::path file = out / c.name;
    const auto reply = export_to(file, c.format);
    ASSERT_TRUE(reply.has_value()) << reply.error();
    // The reply is compared as a whole text, so an extra field fails as well as a wrong one. With
    // the worksheet off, "files" holds just the machine file.
    Value expected = Value::object();
    expected["failing_checks"] = 0;
    expected["files"] = Value::array({file.string()});
    expected["format"] = std::string(tavelo::formats::ext(c.written));
    EXPECT_EQ(reply->text(), expected.dump());
    // The file is of the format named, and holds the plan's stitches.
    const auto read = tavelo::formats::read(c.written, bytes_of(file));
    ASSERT_TRUE(read.has_value()) << read.error().message;
    // The plan is the one the export sewed from. Equal stitch counts show that the file holds the
    // design and not just a valid header.
    EXPECT_EQ(read->count(tavelo::pattern::Cmd::Stitch), app.front.plan.count(tavelo::pattern::Cmd::Stitch));
    EXPECT_EQ(app.export_format(), c.chosen);  // the sheet's choice stays the person's
  }
  // A "format" that is not a text counts as none.
  Value odd = with_path(out / "odd.jef");
  odd["format"] = 5;
  // With the 5 ignored, the .jef in the path decides. Were it taken as a request, the call would
  // be refused.
  const auto reply = app.export_for_agent(Call{"file.export", odd, Origin::Told}, (out / "odd.jef").string());
  ASSERT_TRUE(reply.has_value()) << reply.error();
  EXPECT_EQ(reply->get()["format"], "jef");
  EXPECT_EQ(files_in(out),
            (std::vector<std::string>{"badge.PES", "badge.dst", "badge.exp", "badge.txt", "odd.jef", "plain"}));
}

TEST_F(AgentExport, ListsTheMachineFileFirstThenWhatWentBesideItAndCountsFailingChecks) {
  app.worksheet = true;
  // An applique needs cut lines, and a line far outside the hoop fails a check.
  app.front.design.add(
      tavelo::design::Area{{{tavelo::design::Node::corner({20, 0}), tavelo::design::Node::corner({28, 0}),
                             tavelo::design::Node::corner({28, 8}), tavelo::design::Node::corner({20, 8})}}},
      Style::Applique, tavelo::ThreadIndex{0});
  app.front.design.add(
      tavelo::design::Path{{tavelo::design::Node::corner({0, 400}), tavelo::design::Node::corner({10, 400})}, false},
      Style::Run, tavelo::ThreadIndex{0});
  const fs::path file = out / "badge.dst";
  const auto reply = export_to(file);
  ASSERT_TRUE(reply.has_value()) << reply.error();
  const Value& answer = reply->get();
  // The reply keeps the order of writing: machine file, worksheet, cut lines. The listing of the
  // folder further down is sorted by name, so there the cut lines come first.
  EXPECT_EQ(answer["files"],
            Value::array({file.string(), (out / "badge.worksheet.html").string(), (out / "badge.cut.svg").string()}));
  EXPECT_EQ(answer["format"], "dst");
  EXPECT_EQ(answer["failing_checks"], 1);
  EXPECT_EQ(files_in(out), (std::vector<std::string>{"badge.cut.svg", "badge.dst", "badge.worksheet.html"}));
}

TEST_F(AgentExport, RefusalsWriteNothing) {
  // A plain file stands where the export needs a folder. Nothing can be created beneath it,
  // whatever rights the test runs with.
  const fs::path blocked = scratch / "a file";
  test_support::write_file(blocked, "not a folder");
  struct Case {
    std::string name;
    // A null setup makes an empty function, which the loop tests before calling.
    std::function<void(App&)> setup;
    fs::path path;
    std::optional<std::string_view> format;
    std::string refusal;  // a prefix when it ends in "*"
  };
  const std::vector<Case> cases = {
      {"paths disagree", nullptr, out / "badge.dst", "jef",
       (out / "badge.dst").string() + " names a .dst file, not .jef"},
      {"unknown format", nullptr, out / "badge.dst", "xyz", "Tavelo doesn't write .xyz files"},
      {"empty design", [](App& a) { a.front.design = design_with("Empty", 0); }, out / "badge.dst", std::nullopt,
       "Nothing to export yet. Add or auto-digitize some stitches first."},
      {"a sheet is open", [](App& a) { a.open_sheet(SheetKind::Export); }, out / "badge.dst", std::nullopt,
       "file.export waits: a sheet or Preferences is open in Tavelo's window"},
      {"the palette is open", [](App& a) { a.command_search_open = true; }, out / "badge.dst", std::nullopt,
       "file.export waits: a sheet or Preferences is open in Tavelo's window"},
      {"no folder to write in", nullptr, blocked / "badge.dst", std::nullopt, "Couldn't export: *"},
      {"split without a return to the start",
       [](App& a) {
         // The refusal needs three things together: splitting is on, an object asks for a stop
         // after it, and the return to the start is off.
         a.split_at_stops = true;
         a.front.design.objects[0].seq.stop_after = true;
         a.front.design.sewing.return_to_start = false;
       },
       out / "badge.dst", std::nullopt, "Split at pauses needs Sewing \u25B8 Return to the start when done*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own app, so an opened sheet or an emptied design doesn't reach the next
    // one. The target folder belongs to the fixture and is shared, so it has to stay empty through
    // the whole table.
    StateTest t;
    t.app.front.design = design_with("Badge", 3);
    if (c.setup) c.setup(t.app);
    const Value given = with_path(c.path, c.format);
    const auto reply = t.app.export_for_agent(Call{"file.export", given, Origin::Told}, c.path.string());
    ASSERT_FALSE(reply.has_value()) << reply->text();
    // The star is cut off and the rest compared as a prefix: "Couldn't export: *" accepts whatever
    // reason the system gives after the colon.
    if (c.refusal.ends_with('*')) {
      EXPECT_TRUE(reply.error().starts_with(c.refusal.substr(0, c.refusal.size() - 1))) << reply.error();
    } else {
      EXPECT_EQ(reply.error(), c.refusal);
    }
    EXPECT_TRUE(files_in(out).empty());
    EXPECT_FALSE(fs::exists(blocked / "badge.dst"));
  }
}

// A write that fails part way leaves the files before it on disk, and the failure names
// every one of them: the agent can use them or take them away.
TEST_F(AgentExport, AFailurePartWayNamesTheFilesAlreadyWritten) {
  // Each case lets the export get some files out and then stops it at a known one. The split cases
  // also show that a part's worksheet is written before the next part is begun.
  struct Case {
    std::string name;
    bool split;
    bool worksheet;
    std::string blocked;               // a folder where the export would write this file
    std::string cause;                 // the start of the failure
    std::vector<std::string> written;  // in the order written
  };
  const std::vector<Case> cases = {
      {"the worksheet", false, true, "badge.worksheet.html", "Couldn't write the worksheet: ", {"badge.dst"}},
      {"the second part of a split", true, false, "badge-2.dst", "Couldn't export badge-2.dst: ", {"badge-1.dst"}},
      {"the second part, after the first with its worksheet",
       true,
       true,
       "badge-2.dst",
       "Couldn't export badge-2.dst: ",
       {"badge-1.dst", "badge-1.worksheet.html"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateTest t;
    t.app.front.design = design_with("Badge", 3);
    t.app.worksheet = c.worksheet;
    // One stop after the first of three objects makes two parts, badge-1 and badge-2. The return
    // to the start is switched on because a split is refused without it.
    if (c.split) {
      t.app.split_at_stops = true;
      t.app.front.design.objects[0].seq.stop_after = true;
      t.app.front.design.sewing.return_to_start = true;
    }
    const fs::path folder = t.scratch / "out";
    // A folder with the file's name makes the write fail at that point, after the earlier files
    // are out. This call also makes the export folder itself.
    fs::create_directories(folder / c.blocked);
    const fs::path file = folder / "badge.dst";
    const auto reply = t.app.export_for_agent(Call{"file.export", with_path(file), Origin::Told}, file.string());
    ASSERT_FALSE(reply.has_value()) << reply->text();
    EXPECT_TRUE(reply.error().starts_with(c.cause)) << reply.error();
    std::string named;
    // Builds the list as the message words it. One file stands alone; for two, i is 1 and i + 1
    // equals the size, so they are joined by " and ". Commas would first appear with three.
    for (std::size_t i = 0; i < c.written.size(); ++i) {
      if (i > 0) named += i + 1 == c.written.size() ? " and " : ", ";
      named += (folder / c.written[i]).string();
    }
    // Only the start and the end of the message are pinned; the reason in between comes from the
    // system and may vary.
    EXPECT_TRUE(reply.error().ends_with("; the files written are " + named)) << reply.error();
    // The table lists files in the order of writing, while files_in sorts, so a sorted copy is
    // compared.
    std::vector<std::string> on_disk = c.written;
    std::ranges::sort(on_disk);
    EXPECT_EQ(files_in(folder), on_disk);
  }
}

TEST_F(AgentExport, AnUnknownFormatIsRefusedBeforeAnythingIsRebuilt) {
  // The flag is left standing as a tripwire: a rebuild would clear it and raise the generation.
  // Finding both untouched shows that the format was checked first.
  app.front.replan = true;
  const std::uint64_t generation = app.front.plan_generation;
  const auto reply = export_to(out / "badge.dst", "xyz");
  ASSERT_FALSE(reply.has_value());
  EXPECT_TRUE(app.front.replan);
  EXPECT_EQ(app.front.plan_generation, generation);
}

TEST_F(AgentExport, TheToldTableChecksThePathFirstAndLogsEveryFileWritten) {
  // With the worksheet on, one call writes two files, so the log has to name the second as well as
  // the one asked for.
  app.worksheet = true;
  const fs::path file = out / "Badge.PES";
  const auto written = told("file.export", with_path(file));
  ASSERT_TRUE(written.has_value()) << written.error().text();
  EXPECT_EQ(written->get()["format"], "pes");
  // validate answers with an error when the reply doesn't fit its schema, so having no value means
  // that it fits.
  EXPECT_FALSE(commands::reply_of("file.export").validate(written->get()).has_value()) << written->text();
  EXPECT_EQ(files_in(out), (std::vector<std::string>{"Badge.PES", "Badge.worksheet.html"}));
  const std::string log = test_support::read_file(scratch / "data" / "logs" / "app.log");
  EXPECT_NE(log.find("told file.export wrote " + file.string()), std::string::npos) << log;
  EXPECT_NE(log.find("told file.export wrote " + (out / "Badge.worksheet.html").string()), std::string::npos) << log;

  // What the rule refuses never reaches the export: a name of no machine format, a
  // relative path, a format the path disagrees with, and no path at all.
  struct Case {
    Value params;
    std::string refusal;
  };
  // The rule has words of its own, different from the export's. For badge.dst with "jef" the
  // export itself would say that the path names a .dst file, not .jef, so the text shows which of
  // the two refused.
  const std::string machine =
      "file.export writes only to an absolute path ending in a machine file's extension: "
      ".dst, .dsb, .pes, .pec, .exp, .jef or .svg";
  const std::vector<Case> cases = {
      {with_path(out / "badge.txt"), machine},
      {with_path("badge.dst"), machine},
      {with_path(out / "badge.dst", "jef"),
       "file.export with format jef writes only to an absolute path ending in .jef"},
      {Value::object(), "file.export opens a dialog: it runs from the window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params.dump());
    const auto refused = told("file.export", c.params);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().text(), c.refusal);
  }
  // Still the two files of the first call, so none of the refused calls wrote anything.
  EXPECT_EQ(files_in(out), (std::vector<std::string>{"Badge.PES", "Badge.worksheet.html"}));
  // The call without a path would open the Export sheet in the window; told, it is refused and the
  // sheet stays shut.
  EXPECT_EQ(app.sheet, SheetKind::None);
}

// ---- the artwork import ----

const std::string drawing =
    "<svg xmlns='http://www.w3.org/2000/svg'><rect width='96' height='48' fill='red'/>"
    "<rect x='96' width='96' height='96' fill='blue'/></svg>";

// Holds one good and one broken file of each kind, and a folder named like a picture. The design
// starts with one object, so imported shapes begin at index 1.
struct AgentArtwork : ::testing::Test, StateTest {
  AgentArtwork() {
    app.front.design = design_with("Badge", 1);
    test_support::write_file(scratch / "art.SVG", drawing);
    test_support::write_file(scratch / "art.png", tiny_png);
    test_support::write_file(scratch / "broken.svg", "<svg");
    test_support::write_file(scratch / "broken.png", "not a picture");
    fs::create_directories(scratch / "folder.png");
    // The person's own choices on the Import SVG sheet.
    document_forms(app).import_svg.file = scratch / "theirs.svg";
    // These differ from what the import should do: if it read the sheet's form, the drawing would
    // come in 55 mm wide instead of at its own size.
    document_forms(app).import_svg.keep_size = false;
    document_forms(app).import_svg.width = 55.0;
  }
  std::expected<zorl::commands::registry::Json, std::string> bring_in(const fs::path& path) {
    const Value given = with_path(path);
    return app.import_artwork_for_agent(Call{"file.import_artwork", given, Origin::Told}, path.string());
  }
  // Called after successes and failures alike, since the agent's import must not leave its path or
  // size in the form the person filled in.
  void expect_form_kept() const {
    EXPECT_EQ(document_forms(app).import_svg.file, std::optional(scratch / "theirs.svg"));
    EXPECT_FALSE(document_forms(app).import_svg.keep_size);
    EXPECT_EQ(document_forms(app).import_svg.width, 55.0);
  }
};

TEST_F(AgentArtwork, AnSvgInAnyCaseBringsItsShapesInAtTheirOwnSizeSelected) {
  clear_marks();
  // The drawing's rectangles span 192 by 96 px together. At 96 px to the inch that is 2 by 1
  // inches, or 50.8 by 25.4 mm, the size the toast has to name.
  const auto reply = bring_in(scratch / "art.SVG");
  ASSERT_TRUE(reply.has_value()) << reply.error();
  EXPECT_EQ(reply->text(), R"({"artwork":false,"objects":2})");
  ASSERT_EQ(app.front.design.objects.size(), 3u);
  // The selection holds the two new shapes and not the object that was there before.
  EXPECT_EQ(app.front.selection,
            (std::vector<tavelo::ObjectId>{app.front.design.objects[1].id, app.front.design.objects[2].id}));
  // At their own size: 96 px is an inch.
  EXPECT_EQ(app.toasts.back().text, "Imported 2 shapes, 50.8 × 25.4 mm");
  EXPECT_FALSE(app.front.design.backdrop.has_value());
  EXPECT_EQ(app.sheet, SheetKind::None);
  expect_form_kept();
}

TEST_F(AgentArtwork, APictureGoesBehindTheDesignWithTheFourMarks) {
  clear_marks();
  // Turned off first, so that finding it on afterwards shows the import asked for the view to be
  // fitted.
  app.front.fit_view = false;
  const std::uint64_t generation = app.front.plan_generation;
  const std::size_t steps = app.front.history.undo_depth();
  const auto reply = bring_in(scratch / "art.png");
  ASSERT_TRUE(reply.has_value()) << reply.error();
  EXPECT_EQ(reply->text(), R"({"artwork":true,"objects":0})");
  ASSERT_TRUE(app.front.design.backdrop.has_value());
  EXPECT_EQ(app.front.design.backdrop->path, (scratch / "art.png").string());
  EXPECT_EQ(app.front.design.backdrop->center, (tavelo::geom::Pt{0.0, 0.0}));
  ASSERT_TRUE(app.front.artwork.has_value());
  EXPECT_EQ(app.front.artwork->width(), 2u);
  // The import is one undo step of its own and the design is changed; the re-plan it
  // asked for was done before the answer.
  EXPECT_EQ(app.front.history.undo_depth(), steps + 1);
  EXPECT_FALSE(app.front.history.changed);
  EXPECT_TRUE(app.front.edited);
  // A cleared flag alone could mean that no re-plan was ever asked for; the higher generation on
  // the next line shows that one was asked for and done.
  EXPECT_FALSE(app.front.replan);
  EXPECT_GT(app.front.plan_generation, generation);
  EXPECT_TRUE(app.front.fit_view);
  // No sheet: the agent digitizes with a command of its own.
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_EQ(app.front.design.objects.size(), 1u);
  expect_form_kept();
}

TEST_F(AgentArtwork, FailuresSayWhyAndLeaveTheDesignAndTheFormAsTheyWere) {
  struct Case {
    fs::path path;
    std::string refusal;  // a prefix when it ends in "*"
  };
  // A folder is no file even when its name ends in .png, with or without a slash after it. The
  // broken files do exist, so they get as far as the reader and are refused there.
  const std::vector<Case> cases = {
      {scratch / "missing.png", "There's no file at " + (scratch / "missing.png").string()},
      {scratch / "folder.png", "There's no file at " + (scratch / "folder.png").string()},
      {scratch / "folder.png" / "", "There's no file at " + (scratch / "folder.png" / "").string()},
      {scratch / "broken.svg", "Couldn't import the SVG: *"},
      {scratch / "broken.png", "Couldn't open that image: *"},
  };
  // Taken once, before the loop. The cases share one app, so comparing with this copy also catches
  // a change that builds up over several failures.
  const tavelo::design::Design before = app.front.design.clone();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    clear_marks();
    const auto reply = bring_in(c.path);
    ASSERT_FALSE(reply.has_value()) << reply->text();
    if (c.refusal.ends_with('*')) {
      EXPECT_TRUE(reply.error().starts_with(c.refusal.substr(0, c.refusal.size() - 1))) << reply.error();
    } else {
      EXPECT_EQ(reply.error(), c.refusal);
    }
    EXPECT_EQ(app.front.design, before);
    EXPECT_FALSE(app.front.artwork.has_value());
    EXPECT_EQ(marks(), std::optional(false));
    EXPECT_EQ(app.sheet, SheetKind::None);
    expect_form_kept();
  }
}

TEST_F(AgentArtwork, TheToldRowRunsTheImportWithAPathAndRefusesWithoutOne) {
  const auto reply = commands::registry().run_inner(app, "file.import_artwork", with_path(scratch / "art.SVG"),
                                                    Origin::Told);
  ASSERT_TRUE(reply.has_value()) << reply.error().text();
  EXPECT_EQ(reply->text(), R"({"artwork":false,"objects":2})");
  EXPECT_FALSE(commands::reply_of("file.import_artwork").validate(reply->get()).has_value());

  // Without a path the command would need a file dialog, which nobody may be there to answer, so a
  // told call is refused. The host's empty panel list confirms that none was opened.
  const auto without = commands::registry().run_inner(app, "file.import_artwork", Value::object(), Origin::Told);
  ASSERT_FALSE(without.has_value());
  EXPECT_EQ(without.error().text(), "file.import_artwork opens a dialog: it runs from the window");
  EXPECT_TRUE(host.panels_opened.empty());

  // The person's run with a path still goes to the Import SVG sheet.
  ASSERT_TRUE(commands::registry().run_inner(app, "file.import_artwork", with_path(scratch / "art.SVG"), Origin::Window));
  // The same command with the same path ends differently by its origin: told, it imports at once;
  // from the window, it opens the sheet so that the person can choose the size.
  EXPECT_EQ(app.sheet, SheetKind::ImportSvg);
}

// ---- the windowless application ----

struct HeadlessRun : ::testing::Test {
  // The library file has to be on disk before a test makes its App. The exact text is kept in
  // stored, so a later comparison notices any rewrite.
  HeadlessRun() {
    register_test_themes();
    fs::create_directories(data);
    tavelo::production::Library library;
    library.agents_enabled = true;
    stored = tavelo::production::library_to_text(library).value();
    test_support::write_file(data / "library.json", stored);
  }
  test_support::Scratch scratch;
  // The order of the members matters: data is built from scratch, and the environment variable
  // after it from data.
  fs::path data = scratch / "data";
  test_support::ScopedEnv env{"TAVELO_DATA_DIR", data.string()};
  test_support::ScopedEnv staging{"TAVELO_SNAPSHOT", std::nullopt};
  std::string stored;
};

TEST_F(HeadlessRun, CommandsThatChangePreferencesLeaveTheLibraryFileAsItWas) {
  App app = App::make_headless();
  const Value dark = params(R"({"mode": "dark"})");
  const auto changed = commands::registry().run_inner(app, "view.appearance", dark, Origin::Told);
  ASSERT_TRUE(changed.has_value()) << changed.error().text();
  // Guards the test against passing for nothing: had the command changed no preference, the file
  // would be unchanged anyway.
  EXPECT_NE(tavelo::production::library_to_text(app.library).value(), stored);  // the change is real
  app.front.design = design_with("Agent", 2);
  ASSERT_TRUE(commands::registry().run_inner(app, "file.save_as", with_path(scratch / "agent.tavel"), Origin::Told));
  app.catch_up();
  // Read after the preference change, the save and catch_up, so a write by any of the three would
  // show.
  EXPECT_EQ(test_support::read_file(data / "library.json"), stored);
}

TEST_F(HeadlessRun, ASaveKeepsTheRecoveryCopyThatTheWindowRemoves) {
  // Both rounds take the same steps on a fresh app and differ only in the headless flag and the
  // name of the saved file.
  for (const bool headless : {false, true}) {
    SCOPED_TRACE(headless ? "headless" : "window");
    FakeHost host;
    App app = App::with_library(host, tavelo::production::Library{});
    app.front.design = design_with("Kept", 2);
    // The design has to count as edited, or the check after the save that it no longer does would
    // prove nothing.
    app.mark_changed();
    // The copy an earlier autosave left of the edited design.
    const std::string tag = app.front.recovery_tag(app.session_id);
    // Written under the tag of this document and session, the same tag the path below is built
    // from. The check that the copy exists keeps the window's round from passing just because
    // there was never a copy.
    ASSERT_TRUE(tavelo::project::write_recovery({"test", data, {}}, tag, app.front.design, std::nullopt));
    const fs::path copy = tavelo::project::recovery_file(data, tag);
    ASSERT_TRUE(fs::exists(copy)) << copy;
    app.headless = headless;
    save_project_to(app, scratch / (headless ? "headless.tavel" : "window.tavel"));
    ASSERT_FALSE(app.front.edited);
    // The expected result is the flag itself: the copy is gone after the window's save and still
    // there after the headless one.
    EXPECT_EQ(fs::exists(copy), headless);
  }
}

}  // namespace agent_io_test
