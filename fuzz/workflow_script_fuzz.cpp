// Fuzz target of workflow scripts: the whole parser over an application with checks of
// its own, and the text helpers on each line. A crash, hang or sanitizer report is a
// finding, and so is a broken promise: a line number out of order, a kept line that is a
// comment or holds a line break, an occurrence number below 1, a duration past its
// nanoseconds, an error that names no line, a quoted form that is not UTF-8, or a number
// reader that takes what it should refuse.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "check.hpp"
#include "zorl/core/text.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/workflow/script.hpp"
#include "zorl/workflow/text.hpp"

namespace {

namespace zs = zorl::workflow::script;
namespace zt = zorl::workflow::text;

struct FuzzApp {
  struct Check {
    double degrees = 0.0;
    std::uint64_t over = 0;
    friend bool operator==(const Check&, const Check&) = default;
  };
  struct Step {
    friend bool operator==(const Step&, const Step&) = default;
  };
  static zorl::workflow::CheckParse<Check> parse_check(std::span<const std::string> words) {
    ::check(!words.empty());
    if (words[0] == "angle") {
      const auto d = words.size() > 1 ? zt::read_float(words[1]) : std::nullopt;
      if (!d) return std::unexpected(std::string("expect angle wants degrees"));
      return Check{*d, 0};
    }
    if (words[0] == "stitches" && words.size() >= 2 && words[1] == ">") {
      if (words.size() < 3) return std::unexpected(std::string("expect stitches > wants a number"));
      const auto n = zt::read_unsigned(words[2]);
      if (!n) return std::unexpected(words[2] + ": expected a number");
      return Check{0.0, *n};
    }
    return std::nullopt;
  }
  std::expected<zorl::core::json::Value, std::string> run_command(std::string_view, const zorl::core::json::Value&,
                                                                  std::uint8_t) {
    return zorl::core::json::Value();
  }
  std::optional<std::string> font() const { return {}; }
  std::optional<std::string> tool() const { return {}; }
  std::expected<std::string, std::string> check(const Check&) const { return std::string(); }
  std::optional<std::string> front() const { return {}; }
  std::vector<std::string> toasts() const { return {}; }
  std::optional<zorl::workflow::ScreenPos> screen_at(zorl::workflow::Point) const { return {}; }
  std::size_t object_count() const { return 0; }
  std::size_t selected_count() const { return 0; }
  bool unsaved() const { return false; }
  std::size_t open_documents() const { return 1; }
  static std::optional<zorl::workflow::Workflow<FuzzApp>>& WORKFLOW(FuzzApp&);
};

bool digits_with_one_plus(std::string_view s) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty()) return false;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void check_step(const zs::StepOf<FuzzApp>& step) {
  if (const auto* c = std::get_if<zs::step::Click>(&step)) check(c->nth >= 1);
  if (const auto* t = std::get_if<zs::step::Tap>(&step)) check(t->nth >= 1);
  if (const auto* c = std::get_if<zs::step::ClickAt>(&step)) check(c->clicks == 1 || c->clicks == 2);
  if (const auto* d = std::get_if<zs::step::Drop>(&step)) check(!d->paths.empty());
  if (const auto* h = std::get_if<zs::step::Hold>(&step)) check(h->duration.nanos < 1'000'000'000u);
  if (const auto* w = std::get_if<zs::step::Wait>(&step)) check(!w->within || w->within->nanos < 1'000'000'000u);
  if (const auto* r = std::get_if<zs::step::Run>(&step)) check(!r->id.empty());
  check(!std::holds_alternative<zs::step::App<FuzzApp::Step>>(step));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Names for the expansion to find: one whose value looks like a name again, one with blanks.
  ::setenv("ZW_FUZZ", "$ZW_FUZZ ${ZW_FUZZ}", 1);
  ::setenv("OUT", "/tmp/out dir", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto lines = zs::parse<FuzzApp>(text);
  if (lines) {
    const std::uint64_t line_count = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    std::uint64_t last = 0;
    for (const auto& line : *lines) {
      check(line.number > last && line.number <= line_count);
      last = line.number;
      check(!line.text.empty() && !line.text.starts_with('#'));
      check(line.text.find('\n') == std::string::npos && line.text.find(" #") == std::string::npos);
      check(zt::trim(line.text) == line.text);
      check_step(line.step);
    }
    // Parsing is a function of the text (and the environment, which stays).
    const auto again = zs::parse<FuzzApp>(text);
    check(again && *again == *lines);
  } else {
    check(lines.error().message.starts_with("line "));
  }

  // The helpers on the text's first line.
  const std::string_view first = text.substr(0, text.find('\n'));
  const std::string q = zt::quoted(first);
  check(zorl::core::utf8::valid(q) && q.size() >= 2 && q.front() == '"' && q.back() == '"');
  if (zt::read_unsigned(first)) check(digits_with_one_plus(first));
  if (const auto v = zt::read_float(first)) {
    check(!first.empty() && !first.starts_with("++") && !first.starts_with("+-"));
  }
  for (const std::string& w : zs::words(first)) check(w.find('"') == std::string::npos);
  (void)zs::combo(first);
  (void)zs::point(first);
  (void)zs::expand(first);
  (void)zt::shortest(static_cast<double>(size) / 7.0);
  return 0;
}
