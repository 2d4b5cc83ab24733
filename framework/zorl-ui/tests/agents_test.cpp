/*
 * Checks the wording and timing of the prompt that an agent's command waits behind, then drives
 * that prompt frame by frame. The early tests call the text, escaping and arming functions
 * directly with fixed inputs. The later ones go through Prompt, which draws agent_confirm once per
 * frame and keeps the time of its first frame, so that a simulated clock decides when allowing
 * becomes possible. Input set on the driver takes effect in the next run(), so each step of a
 * gesture is followed by a frame, and the answer is read from the frame that completes it.
 */
#include "zorl/ui/agents.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "zorl/core/utf8.hpp"
#include "zorl/gui/frame_driver.hpp"
#include "zorl/ui/panel.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/toolkit.hpp"

namespace zorl::ui::agents {
namespace {

using core::json::Value;
using gui::Key;
using gui::Vec2;

// A string parameter whose compact JSON ({"p":"…"}) is exactly `chars` characters long,
// made of two-byte characters so that a count of bytes would cut elsewhere.
Value params_of_length(std::size_t chars) {
  // The empty wrapper is 8 characters, so 600 asks for 592 two-byte letters: 600 characters but
  // 1192 bytes.
  const std::size_t wrapping = std::string(R"({"p":""})").size();
  std::string s;
  // Adding on the left instead of computing chars - wrapping keeps the unsigned arithmetic from
  // wrapping round when chars is below 8; the string is then simply empty.
  for (std::size_t i = 0; i + wrapping < chars; ++i) s += "é";
  Value v = Value::object();
  v["p"] = s;
  return v;
}

TEST(AgentParams, SixHundredCharactersStayWholeAndOneMoreIsCut) {
  for (const std::size_t n : {std::size_t{599}, std::size_t{600}, std::size_t{601}, std::size_t{5000}}) {
    SCOPED_TRACE(n);
    const Value v = params_of_length(n);
    const std::string whole = core::json::write(v, core::json::Layout::Compact);
    // The fixture itself is checked first, since the limits below mean nothing if the length is
    // off.
    ASSERT_EQ(core::utf8::count(whole), n);
    const std::string shown = params_text(v);
    if (n <= 600) {
      EXPECT_EQ(shown, whole);
    } else {
      // 600 kept characters plus the ellipsis. For n = 601 the cut text therefore counts the same
      // as the whole, and only the ending and the prefix tell them apart.
      EXPECT_EQ(core::utf8::count(shown), 601u);
      EXPECT_TRUE(shown.ends_with("…"));
      // The ellipsis takes several bytes, so it is removed by its byte size before the prefix is
      // compared.
      EXPECT_EQ(shown.substr(0, shown.size() - std::string("…").size()), core::utf8::truncate(whole, 600));
    }
  }
}

TEST(AgentParams, InvisibleAndLineBreakingCharactersShowAsEscapes) {
  struct Case {
    const char* name;
    std::string in;
    std::string want;
  };
  // Escapes use JSON's four-digit form, in lower case. The last case needs two of them: 0xE0041 -
  // 0x10000 = 0xD0041, whose upper ten bits 0x340 give db40 and lower ten bits 0x41 give dc41.
  const std::vector<Case> cases = {
      {"plain text, accents and emoji stay", "Rosé 🌹", "Rosé 🌹"},
      {"right-to-left override", "a\u202Eb", "a\\u202eb"},
      {"every embedding and override", "\u202A\u202B\u202C\u202D\u202E", "\\u202a\\u202b\\u202c\\u202d\\u202e"},
      {"every isolate", "\u2066\u2067\u2068\u2069", "\\u2066\\u2067\\u2068\\u2069"},
      {"marks, joiners and the byte-order mark", "\u200E\u200F\u200B\u200D\uFEFF\u00AD",
       "\\u200e\\u200f\\u200b\\u200d\\ufeff\\u00ad"},
      {"line and paragraph separators", "a\u2028b\u2029c", "a\\u2028b\\u2029c"},
      {"C0, DEL and C1 controls, next-line among them", std::string("a\nb\x7f") + "\u0085\u009b",
       "a\\u000ab\\u007f\\u0085\\u009b"},
      {"a tag character past the BMP becomes a surrogate pair", "x\U000E0041", "x\\udb40\\udc41"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(escape_invisible(c.in), c.want);
  }
}

TEST(AgentParams, EscapedParametersReadBackAsTheSameValue) {
  // In a raw string the compiler leaves the escapes alone and the JSON parser decodes them, so v
  // holds the real characters, one of them inside a key.
  const Value v = Value::parse(R"({"file":"invoice\u202Egpj.exe","note":"one\ntwo\u2028three","k\u2066ey":[1,"\u0085"]})");
  const std::string shown = params_text(v);
  // These are ordinary literals, so the search is for the characters themselves and not for their
  // escaped spelling.
  for (const char* hidden : {"\u202E", "\u2028", "\u2066", "\u0085", "\n"}) {
    EXPECT_EQ(shown.find(hidden), std::string::npos) << shown;
  }
  // The escapes are valid JSON, so they change only how the text looks: parsing it gives back an
  // equal value, keys included.
  const auto back = core::json::parse(shown);
  ASSERT_TRUE(back.has_value()) << shown;
  EXPECT_EQ(*back, v);
}

TEST(AgentPrompt, Texts) {
  const Value params = Value::parse(R"({"copies":2})");
  const AgentAsk ask{.command = "machine.send",
                     .label = "Send to machine",
                     .help = "Sends the design to the embroidery machine.",
                     .agent = "Agent 3",
                     .app = "Tavelo",
                     .params = params,
                     .ask = 7,
                     .shown_at = 0};
  EXPECT_EQ(prompt_title(ask.label), "Allow an agent to run \u201cSend to machine\u201d?");
  EXPECT_EQ(prompt_paragraph(ask),
            "Agent 3 asked Tavelo to run this. It works a machine or sends work out, so it waits for you: nothing "
            "runs unless you allow it. Sends the design to the embroidery machine.");
  EXPECT_EQ(prompt_detail(ask), R"(machine.send {"copies":2})");
}

TEST(AgentPrompt, ArmsAfterOneSecondAndAsksForThatFrame) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double shown_at;
    double now;
    bool armed;
    std::optional<double> wait;
  };
  // The wait is what remains of the second, held between 0.01 and 1: at 10.25 it is 0.75, at
  // 10.995 the remaining 0.005 is raised to 0.01, and at 5 the computed 6 is lowered to 1. Once
  // armed there is no wait at all, as no further frame is needed.
  const std::vector<Case> cases = {
      {10, 10, false, 1.0},   {10, 10.25, false, 0.75}, {10, 10.995, false, 0.01},
      {10, 11, true, std::nullopt}, {10, 40, true, std::nullopt},
      {10, 5, false, 1.0},    // a clock that went back waits a second at most
      {nan, 10, false, 1.0},  // not a number: never armed, and no busy repaints
      {10, nan, false, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shown_at << " → " << c.now);
    EXPECT_EQ(armed_at(c.shown_at, c.now), c.armed);
    const auto wait = repaint_wait(c.shown_at, c.now);
    // Must stop here on a mismatch, because the next step dereferences both optionals.
    ASSERT_EQ(wait.has_value(), c.wait.has_value());
    if (wait) {
      EXPECT_NEAR(*wait, *c.wait, 1e-9);
    }
  }
}

// ---- the prompt, frame by frame ----

struct Prompt {
  gui::FrameDriver driver;
  Value params = Value::parse(R"({"design":"Rose","copies":2})");
  // Empty until the first frame, then fixed; the second of waiting is counted from it.
  std::optional<double> shown_at;
  PromptAnswer answer;
  gui::FrameResult last;

  PromptAnswer run() {
    last = driver.frame([&](Region& root) {
      // Handles are registered anew while drawing, so a lookup after the frame finds only what
      // this frame placed.
      registry::clear_handles();
      if (!shown_at) shown_at = root.ctx().time();
      const AgentAsk ask{.command = "machine.send",
                         .label = "Send to machine",
                         .help = "Sends the design.",
                         .agent = "Agent 1",
                         .app = "Tavelo",
                         .params = params,
                         .ask = 41,
                         .shown_at = *shown_at};
      answer = agent_confirm(root.ctx(), ask);
    });
    // The moved-from member is not read again before the next frame assigns it.
    return std::move(answer);
  }
  // Draws once so that the named handle exists, then moves, presses and releases with a frame
  // after each. Only the answer of the release frame is returned; those of earlier frames are
  // dropped. A missing handle is recorded as a failure and the click goes to a default position
  // instead of dereferencing an empty optional.
  PromptAnswer click(std::string_view name) {
    run();
    const auto at = registry::handle_at(name);
    EXPECT_TRUE(at.has_value()) << name;
    driver.move_to(at.value_or(Vec2{}));
    run();
    driver.press();
    run();
    driver.release();
    return run();
  }
  PromptAnswer click_at(Vec2 p) {
    driver.move_to(p);
    run();
    driver.press();
    run();
    driver.release();
    return run();
  }
  // Unlike a click, a key answers on the frame where it goes down, so that answer is kept and the
  // one from the release frame is ignored.
  PromptAnswer tap(Key k) {
    driver.key(k, true);
    PromptAnswer a = run();
    driver.key(k, false);
    run();
    return a;
  }
  // The first frame has to come before the wait, since it sets shown_at; waiting first would move
  // the start along with the clock. The last frame draws the prompt in its armed state.
  void arm() {
    run();
    driver.wait(1.0);
    run();
  }
  double ok_enabled() {
    // Stays -1 if the count was not reported, which differs from both 0 (off) and 1 (on).
    double v = -1;
    registry::visit_counts([&](std::string_view n, double x) {
      if (n == "dialog:ok:enabled") v = x;
    });
    return v;
  }
};

enum class Want { Nothing, Refused, Allowed };

// The answer is two optionals deep: an empty outer one means no decision yet, an empty inner one a
// refusal, and a filled inner one holds the grant.
Want kind_of(const PromptAnswer& a) {
  if (!a) return Want::Nothing;
  return *a ? Want::Allowed : Want::Refused;
}

TEST(AgentPrompt, OnlyAllowOnceWhileArmedAllows) {
  struct Case {
    const char* name;
    bool armed;
    std::function<PromptAnswer(Prompt&)> act;
    Want want;
  };
  const auto click = [](const char* name) { return [name](Prompt& p) { return p.click(name); }; };
  const auto tap = [](Key k) { return [k](Prompt& p) { return p.tap(k); }; };
  const auto backdrop = [](Prompt& p) { return p.click_at({4, 900}); };
  // Refusing by button, Escape or close works before the second is up, while Enter and allowing do
  // not. Enter never allows: once armed it refuses.
  const std::vector<Case> cases = {
      {"Allow once, armed", true, click("dialog:ok"), Want::Allowed},
      {"Allow once, too early", false, click("dialog:ok"), Want::Nothing},
      {"Don't allow", true, click("dialog:cancel"), Want::Refused},
      {"Don't allow, early", false, click("dialog:cancel"), Want::Refused},
      {"Enter refuses once armed", true, tap(Key::Enter), Want::Refused},
      {"Enter does nothing before", false, tap(Key::Enter), Want::Nothing},
      {"Escape", true, tap(Key::Escape), Want::Refused},
      {"Escape, early", false, tap(Key::Escape), Want::Refused},
      {"the close button", false, click("dialog:close"), Want::Refused},
      {"the backdrop", true, backdrop, Want::Refused},
      {"nothing at all", true, [](Prompt& p) { return p.run(); }, Want::Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh prompt per case, so neither the clock nor an earlier answer carries over.
    Prompt p;
    if (c.armed) p.arm();
    const PromptAnswer a = c.act(p);
    EXPECT_EQ(kind_of(a), c.want);
    if (kind_of(a) == Want::Allowed) {
      // The grant must carry the very command, parameters and ask number that were shown.
      const commands::registry::Grant& g = **a;
      EXPECT_EQ(g.id(), "machine.send");
      EXPECT_EQ(g.params().get(), p.params);
      EXPECT_EQ(g.ask(), 41u);
    }
  }
}

TEST(AgentPrompt, AllowOnceTurnsOnASecondAfterTheFirstFrame) {
  Prompt p;
  p.run();
  EXPECT_EQ(p.ok_enabled(), 0);
  // Once the panel has settled, the frame that arms it is still asked for, though no
  // input comes.
  p.run();
  EXPECT_NEAR(p.last.output.repaint_after, 1.0, 0.05);
  p.driver.wait(0.5);
  p.run();
  EXPECT_EQ(p.ok_enabled(), 0);
  // An upper bound only: half the second is gone, so the next frame may come sooner but not later
  // than the moment of arming.
  EXPECT_LE(p.last.output.repaint_after, 0.5 + 1e-6);
  p.driver.wait(0.5);
  p.run();
  EXPECT_EQ(p.ok_enabled(), 1);
}

TEST(AgentPrompt, TheDetailShowsWhatRunsAndTheTitleIsTheLabel) {
  Prompt p;
  // Parsing turns the escape into a real right-to-left override, which the painted detail must
  // show as six plain characters.
  p.params = Value::parse(R"({"file":"cod\u202Egpj.exe"})");
  p.run();
  p.run();
  bool detail = false;
  bool title = false;
  // Looks at the text actually painted, comparing whole strings, so the title and the detail must
  // each be drawn as one piece.
  for (const gui::ClippedShape& c : p.last.shapes) {
    const auto* t = std::get_if<gui::shape::Text>(&c.shape);
    if (t == nullptr) continue;
    if (t->galley->text == R"(machine.send {"file":"cod\u202egpj.exe"})") detail = true;
    if (t->galley->text == "Allow an agent to run \u201cSend to machine\u201d?") title = true;
  }
  EXPECT_TRUE(detail);
  EXPECT_TRUE(title);
}

}  // namespace
}  // namespace zorl::ui::agents

