/*
 * Turns the text of a script into typed steps. detail::parse goes line by line, cuts comments,
 * splits the line into words, fills in environment variables and hands the words to kit_step,
 * which chooses the step by the first word. An expect line is offered to the caller's own checks
 * before kit_check reads it. A run line is read again from its raw text by run_step, because its
 * JSON needs the quotes that splitting removes. The first line that can't be read ends the parse
 * with its number.
 */
#include "zorl/workflow/script.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "zorl/core/text.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/workflow/text.hpp"

namespace zorl::workflow::script {

namespace {
namespace script_detail {

using core::fail_with;
using Words = std::vector<std::string>;
using KitStep = Step<detail::NoStep, detail::Taken>;
using KitCheck = Check<detail::Taken>;

// key_id uses a Key's numeric value as the index, so the names must stand in the order of the
// enum; a new key goes at the same place in both.
constexpr std::array<std::string_view, key_count> key_ids = {
    "ArrowDown", "ArrowLeft", "ArrowRight", "ArrowUp",
    "Escape", "Tab", "Backspace", "Enter", "Insert", "Delete", "Home", "End", "PageUp", "PageDown",
    "Copy", "Cut", "Paste",
    "Space", "Colon", "Comma", "Minus", "Period", "Plus", "Equals", "Semicolon", "OpenBracket", "CloseBracket",
    "OpenCurlyBracket", "CloseCurlyBracket", "Backtick", "Backslash", "Slash", "Pipe", "Questionmark",
    "Exclamationmark", "Quote",
    "Num0", "Num1", "Num2", "Num3", "Num4", "Num5", "Num6", "Num7", "Num8", "Num9",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "F13", "F14", "F15", "F16", "F17",
    "F18", "F19", "F20", "F21", "F22", "F23", "F24", "F25", "F26", "F27", "F28", "F29", "F30", "F31", "F32",
    "F33", "F34", "F35",
    "BrowserBack", "BrowserForward", "BrowserRefresh", "BrowserSearch", "BrowserHome", "BrowserFavorites",
    "BrowserStop",
    "MediaPlayPause", "MediaTrackNext", "MediaTrackPrevious", "MediaStop",
    "AudioVolumeMute", "AudioVolumeDown", "AudioVolumeUp",
    "LaunchMail", "LaunchApp1", "LaunchApp2",
    "ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft", "AltRight", "SuperLeft", "SuperRight",
    "IntlBackslash", "CapsLock", "NumLock", "ScrollLock", "PrintScreen", "Pause", "Menu", "Fn", "Eject", "Help",
    "Power", "Sleep", "Clear",
};
// The array has key_count places, so a name left out would leave the last one empty and stop the
// build here. Two names in swapped places aren't noticed.
static_assert(key_ids.back() == "Clear");

// The arrows open the key list, so a Key up to ArrowUp is itself the index here.
constexpr std::array<std::string_view, 4> arrow_names = {"Down", "Left", "Right", "Up"};
constexpr std::array<std::string_view, 10> digit_names = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

// The length of the code point at `pos`, 1 for a byte that is not UTF-8, and whether it
// is white space.
std::size_t unit(std::string_view s, std::size_t pos, bool& blank) {
  const std::size_t n = core::utf8::sequence_length(s, pos);
  if (n == 0) {
    blank = false;
    // Moving on by one byte keeps the callers' loops going over broken input, and the byte stays
    // part of its word.
    return 1;
  }
  std::size_t at = pos;
  blank = text::white_space(core::utf8::next(s.substr(0, pos + n), at));
  return n;
}

// Returns at least one piece, even for an empty word, and combo relies on that when it takes the
// last. "ctrl++" gives "ctrl" and two empty pieces, so the plus key has to be written by its name.
std::vector<std::string_view> split_plus(std::string_view word) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = word.find('+', start);
    if (plus == std::string_view::npos) {
      pieces.push_back(word.substr(start));
      return pieces;
    }
    pieces.push_back(word.substr(start, plus - start));
    start = plus + 1;
  }
}

core::Status add_modifier(Modifiers& mods, std::string_view piece) {
  const std::string p = core::ascii_lower(piece);
  if (p == "ctrl" || p == "control") {
    mods.ctrl = true;
  } else if (p == "shift") {
    mods.shift = true;
  } else if (p == "alt" || p == "opt" || p == "option") {
    mods.alt = true;
  } else if (p == "cmd" || p == "command") {
    // Sets both flags, while "ctrl" sets just ctrl; layer_modifiers brings the two together when
    // the events are sent.
    mods.mac_cmd = true;
    mods.command = true;
  } else {
    return fail_with(fmt::format("unknown modifier {}", p));
  }
  return {};
}

bool name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool name_char(char c) { return name_start(c) || (c >= '0' && c <= '9'); }

std::string env_value(std::string_view name) {
  // A name in braces may hold any byte after its first. getenv would stop at a zero byte and look
  // up a shorter name, so such a name counts as unset.
  if (name.find('\0') != std::string_view::npos) return {};
  const char* value = std::getenv(std::string(name).c_str());
  // Unset variables and values that aren't UTF-8 both read as empty text, so the words made from
  // them stay valid.
  if (value == nullptr || !core::utf8::valid(value)) return {};
  return value;
}

// Seconds as a duration, rounded to the nearest nanosecond; none for what has no
// duration (negative, not finite, 2^64 seconds or more).
std::optional<Duration> duration_of(double seconds) {
  // Written as a negated comparison so that NaN, which compares false with everything, is turned
  // away too. The upper bound keeps the cast to 64 bits within range.
  if (!(seconds >= 0.0) || !std::isfinite(seconds) || seconds >= 18446744073709551616.0) return std::nullopt;
  const double whole = std::floor(seconds);
  // 1.25 becomes 1 second and 250,000,000 nanoseconds.
  Duration d{static_cast<std::uint64_t>(whole), static_cast<std::uint32_t>(std::nearbyint((seconds - whole) * 1e9))};
  // Rounding can fill up a whole second: 0.9999999999 gives 1,000,000,000 nanoseconds, which is
  // carried over to 1 second and 0 nanoseconds.
  if (d.nanos >= 1'000'000'000u) {
    if (d.seconds == std::numeric_limits<std::uint64_t>::max()) return std::nullopt;
    d.nanos -= 1'000'000'000u;
    ++d.seconds;
  }
  return d;
}

std::optional<Duration> seconds_of(std::string_view word) {
  const auto value = text::read_float(word);
  if (!value) return std::nullopt;
  return duration_of(*value);
}

// The words of one line with what the error messages need.
class Args {
 public:
  Args(std::string_view line, const Words& words) : line_(line), words_(words) {}
  std::size_t size() const { return words_.size(); }
  const std::string* get(std::size_t i) const { return i < words_.size() ? &words_[i] : nullptr; }
  core::Result<std::string> need(std::size_t i) const {
    if (i < words_.size()) return words_[i];
    return missing();
  }
  std::unexpected<core::Error> missing() const { return fail_with(fmt::format("{}: missing argument", line_)); }
  std::vector<std::filesystem::path> paths_from(std::size_t i) const {
    std::vector<std::filesystem::path> paths;
    for (; i < words_.size(); ++i) paths.emplace_back(words_[i]);
    return paths;
  }

 private:
  std::string_view line_;
  // Held by reference, so the words, like the text behind line_, must outlive this object.
  const Words& words_;
};

// Occurrence numbers never fail: what is not a count above 0 is the first.
std::uint64_t nth(const Args& a, std::size_t i) {
  const std::string* w = a.get(i);
  if (w == nullptr) return 1;
  const auto n = text::read_unsigned(*w);
  return n && *n > 0 ? *n : 1;
}

// Unlike nth, this refuses what isn't a number and accepts 0, so "expect objects 0" can be
// written.
core::Result<std::uint64_t> count(std::string_view word) {
  if (const auto n = text::read_unsigned(word)) return *n;
  return fail_with(fmt::format("{}: expected a number", word));
}

// Reads a built-in check from an expect line. Word 1 is the check's keyword and must exist, which
// kit_step makes sure of; the check's own arguments start at 2. Words beyond those a check asks
// for are ignored.
core::Result<KitCheck> kit_check(const Args& a) {
  const std::string& keyword = *a.get(1);
  // Reads word 2 as text, for the checks that take a single name.
  const auto named = [&](auto make) -> core::Result<KitCheck> {
    auto w = a.need(2);
    if (!w) return std::unexpected(w.error());
    return KitCheck{make(std::move(*w))};
  };
  // Reads word 2 as a number, for the checks that compare an amount.
  const auto counted = [&](auto make) -> core::Result<KitCheck> {
    auto w = a.need(2);
    if (!w) return std::unexpected(w.error());
    auto n = count(*w);
    if (!n) return std::unexpected(n.error());
    return KitCheck{make(*n)};
  };
  if (keyword == "focused") return named([](std::string s) { return check::Focused{std::move(s)}; });
  if (keyword == "objects") {
    auto w = a.need(2);
    if (!w) return std::unexpected(w.error());
    // The sign must be a word of its own: "objects > 5" asks for more than 5, while ">5" would be
    // read as the number itself.
    if (*w == ">") {
      auto over = a.need(3);
      if (!over) return std::unexpected(over.error());
      auto n = count(*over);
      if (!n) return std::unexpected(n.error());
      return KitCheck{check::ObjectsOver{*n}};
    }
    auto n = count(*w);
    if (!n) return std::unexpected(n.error());
    return KitCheck{check::Objects{*n}};
  }
  if (keyword == "selected") return counted([](std::uint64_t n) { return check::Selected{n}; });
  if (keyword == "shown") return named([](std::string s) { return check::Shown{std::move(s)}; });
  if (keyword == "hidden") return named([](std::string s) { return check::Hidden{std::move(s)}; });
  if (keyword == "contains") return named([](std::string s) { return check::Contains{std::move(s)}; });
  if (keyword == "lacks") return named([](std::string s) { return check::Lacks{std::move(s)}; });
  if (keyword == "disabled") return named([](std::string s) { return check::Disabled{std::move(s)}; });
  if (keyword == "value") {
    auto name = a.need(2);
    if (!name) return std::unexpected(name.error());
    auto want = a.need(3);
    if (!want) return std::unexpected(want.error());
    // The wanted value stays text. A tolerance is set only by a form such as "expect value Width
    // 10 within 0.5"; any other fifth word is an error.
    check::Value v{std::move(*name), std::move(*want), std::nullopt};
    if (const std::string* fourth = a.get(4)) {
      if (*fourth != "within") return fail_with(fmt::format("expect value: {} isn't \"within\"", text::quoted(*fourth)));
      auto tolerance = a.need(5);
      if (!tolerance) return std::unexpected(tolerance.error());
      v.within = text::read_float(*tolerance);
      if (!v.within) return fail_with("within wants a number");
    }
    return KitCheck{std::move(v)};
  }
  if (keyword == "saved") return KitCheck{check::Saved{true}};
  if (keyword == "unsaved") return KitCheck{check::Saved{false}};
  if (keyword == "file") return named([](std::string s) { return check::File{std::move(s)}; });
  if (keyword == "tool") return named([](std::string s) { return check::Tool{std::move(s)}; });
  if (keyword == "toast") return named([](std::string s) { return check::Toast{std::move(s)}; });
  if (keyword == "font") return named([](std::string s) { return check::Font{std::move(s)}; });
  if (keyword == "tabs") return counted([](std::uint64_t n) { return check::Tabs{n}; });
  if (keyword == "front") return named([](std::string s) { return check::Front{std::move(s)}; });
  if (keyword == "menu") return named([](std::string s) { return check::Menu{std::move(s)}; });
  if (keyword == "checked") return named([](std::string s) { return check::Checked{std::move(s), true}; });
  if (keyword == "unchecked") return named([](std::string s) { return check::Checked{std::move(s), false}; });
  if (keyword == "greyed") return named([](std::string s) { return check::Greyed{std::move(s)}; });
  return fail_with(fmt::format("unknown check {}", keyword));
}

// The point of word `i` and the modifiers of word `i + 1`, in that order.
core::Result<std::pair<Point, Modifiers>> point_and_modifiers(const Args& a, std::size_t i) {
  auto w = a.need(i);
  if (!w) return std::unexpected(w.error());
  auto at = point(*w);
  if (!at) return std::unexpected(at.error());
  Modifiers mods;
  // The modifiers are optional; without that word none are held.
  if (const std::string* m = a.get(i + 1)) {
    auto read = modifiers(*m);
    if (!read) return std::unexpected(read.error());
    mods = *read;
  }
  return std::pair{*at, mods};
}

core::Result<KitStep> drag_control(const Args& a) {
  // Four words are needed before words 1 to 3 can be read through their pointers below.
  if (a.size() < 4) return a.missing();
  const std::string& form = *a.get(2);
  const std::string& value = *a.get(3);
  std::variant<step::To, step::By, step::ToAngle> target;
  if (form == "to") {
    auto at = point(value);
    if (!at) return std::unexpected(at.error());
    target = step::To{*at};
  } else if (form == "by") {
    auto by = point(value);
    if (!by) return std::unexpected(by.error());
    // Offsets beyond the float range go to infinity rather than out of range.
    const auto narrow = [](double v) {
      constexpr float inf = std::numeric_limits<float>::infinity();
      // Casting a finite double that a float can't hold is undefined in C++, so 1e39 is turned
      // into infinity first. NaN and infinity go straight to the cast.
      if (std::isfinite(v) && std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
        return v > 0 ? inf : -inf;
      }
      return static_cast<float>(v);
    };
    target = step::By{narrow(by->x), narrow(by->y)};
  } else if (form == "to-angle") {
    const auto degrees = text::read_float(value);
    if (!degrees) return fail_with("to-angle wants degrees");
    target = step::ToAngle{*degrees};
  } else {
    return fail_with(fmt::format("drag-control wants \"to X,Y\", \"by DX,DY\" or \"to-angle DEG\", not {}",
                                 text::quoted(form)));
  }
  const std::string* fifth = a.get(4);
  // hold counts only as the fifth word here, right after the value.
  return KitStep{step::DragControl{*a.get(1), target, fifth != nullptr && *fifth == "hold"}};
}

core::Result<KitStep> drag(const Args& a) {
  bool hold = false;
  // hold may stand anywhere after the two points, so both "drag 0,0 10,10 hold" and "drag 0,0
  // 10,10 shift hold" keep the button down.
  for (std::size_t i = 3; i < a.size(); ++i) hold = hold || *a.get(i) == "hold";
  Modifiers mods;
  // Only word 3 is read as modifiers, and only when it isn't hold itself.
  if (const std::string* m = a.get(3); m != nullptr && *m != "hold") {
    auto read = modifiers(*m);
    if (!read) return std::unexpected(read.error());
    mods = *read;
  }
  auto first = a.need(1);
  if (!first) return std::unexpected(first.error());
  auto from = point(*first);
  if (!from) return std::unexpected(from.error());
  auto second = a.need(2);
  if (!second) return std::unexpected(second.error());
  auto to = point(*second);
  if (!to) return std::unexpected(to.error());
  return KitStep{step::Drag{*from, *to, mods, hold}};
}

using Offer = detail::OfferCheck;

// Builds the step for one line. words must not be empty and are already expanded, while line is
// the raw text, used for messages and by run. taken counts the checks the caller has accepted so
// far in the whole script.
core::Result<KitStep> kit_step(std::string_view line, const Words& words, const Offer& offer, std::size_t& taken) {
  const Args a(line, words);
  const std::string& keyword = words.front();
  const auto one = [&](auto make) -> core::Result<KitStep> {
    auto w = a.need(1);
    if (!w) return std::unexpected(w.error());
    return KitStep{make(std::move(*w))};
  };
  if (keyword == "click" || keyword == "double-click") {
    auto name = a.need(1);
    if (!name) return std::unexpected(name.error());
    // An occurrence number may follow the name; without one the first match is meant.
    return KitStep{step::Click{std::move(*name), nth(a, 2), keyword == "double-click"}};
  }
  if (keyword == "tap" || keyword == "quick-tap") {
    auto name = a.need(1);
    if (!name) return std::unexpected(name.error());
    return KitStep{step::Tap{std::move(*name), nth(a, 2), keyword == "quick-tap"}};
  }
  if (keyword == "press") return one([](std::string s) { return step::Press{std::move(s)}; });
  if (keyword == "key") {
    auto w = a.need(1);
    if (!w) return std::unexpected(w.error());
    auto c = combo(*w);
    if (!c) return std::unexpected(c.error());
    return KitStep{step::Key{c->modifiers, c->key}};
  }
  if (keyword == "type") return one([](std::string s) { return step::Type{std::move(s)}; });
  if (keyword == "set") {
    auto label = a.need(1);
    if (!label) return std::unexpected(label.error());
    auto value = a.need(2);
    if (!value) return std::unexpected(value.error());
    return KitStep{step::Set{std::move(*label), std::move(*value)}};
  }
  if (keyword == "click-at" || keyword == "double-click-at" || keyword == "right-click-at") {
    auto at = point_and_modifiers(a, 1);
    if (!at) return std::unexpected(at.error());
    const std::uint8_t clicks = keyword == "double-click-at" ? 2 : 1;
    return KitStep{step::ClickAt{at->first, clicks, keyword == "right-click-at", at->second}};
  }
  if (keyword == "drag") return drag(a);
  if (keyword == "drag-control") return drag_control(a);
  if (keyword == "release") return KitStep{step::Release{}};
  if (keyword == "focus") return one([](std::string s) { return step::Focus{std::move(s)}; });
  if (keyword == "drop") {
    // A drop needs at least one path; open-in-finder below also accepts none.
    if (a.size() < 2) return a.missing();
    return KitStep{step::Drop{a.paths_from(1)}};
  }
  if (keyword == "hover-at") {
    auto at = point_and_modifiers(a, 1);
    if (!at) return std::unexpected(at.error());
    return KitStep{step::HoverAt{at->first, at->second}};
  }
  if (keyword == "open-in-finder") return KitStep{step::OpenInFinder{a.paths_from(1)}};
  if (keyword == "answer") {
    auto w = a.need(1);
    if (!w) return std::unexpected(w.error());
    // cancel and own-panel are reserved words. A file of that name has to be written with a
    // folder, such as "./cancel".
    if (*w == "cancel") return KitStep{step::Answer{std::nullopt}};
    if (*w == "own-panel") return KitStep{step::Answer{std::nullopt, true}};
    return KitStep{step::Answer{std::filesystem::path(*w)}};
  }
  if (keyword == "menu") return one([](std::string s) { return step::Menu{std::move(s)}; });
  if (keyword == "close-window") return KitStep{step::CloseWindow{}};
  if (keyword == "terminate") return KitStep{step::Terminate{}};
  if (keyword == "wait") {
    auto name = a.need(1);
    if (!name) return std::unexpected(name.error());
    const std::string* limit = a.get(2);
    // A limit that can't be read as seconds counts as no limit given, whereas hold needs a
    // readable duration.
    return KitStep{step::Wait{std::move(*name), limit != nullptr ? seconds_of(*limit) : std::nullopt}};
  }
  if (keyword == "hold") {
    auto w = a.need(1);
    if (!w) return std::unexpected(w.error());
    const auto d = seconds_of(*w);
    if (!d) return fail_with("hold wants seconds");
    return KitStep{step::Hold{*d}};
  }
  if (keyword == "wait-gone") return one([](std::string s) { return step::WaitGone{std::move(s)}; });
  if (keyword == "expect") {
    if (a.size() < 2) return a.missing();
    // The caller sees the words after "expect" first, so its own checks win over built-in ones
    // with the same keyword. An error fails the line, true claims it and false leaves it to
    // kit_check.
    const auto offered = offer(std::span<const std::string>(words).subspan(1));
    if (!offered) return fail_with(offered.error());
    // A claimed check is stored as its position among the claimed ones: the first gets 0, the
    // second 1. The caller can match its own list to the steps by that number.
    if (*offered) return KitStep{step::Expect<detail::Taken>{check::App<detail::Taken>{{taken++}}}};
    auto c = kit_check(a);
    if (!c) return std::unexpected(c.error());
    return KitStep{step::Expect<detail::Taken>{std::move(*c)}};
  }
  if (keyword == "expect-exit") return KitStep{step::ExpectExit{}};
  if (keyword == "screenshot") return one([](std::string s) { return step::Screenshot{std::move(s)}; });
  if (keyword == "run") {
    // Gets the raw line, since splitting has already taken the quotes out of the words; run_step
    // does its own expansion.
    auto r = run_step(line);
    if (!r) return std::unexpected(r.error());
    return KitStep{std::move(*r)};
  }
  return fail_with(fmt::format("unknown step {}", keyword));
}

}  // namespace script_detail
}  // namespace

// The value is const and held by a shared pointer, so several Params can share it without one
// changing another's. Without arguments it is an empty JSON object, not null.
Params::Params() : value_(std::make_shared<const core::json::Value>(core::json::Value::object())) {}
Params::Params(core::json::Value value) : value_(std::make_shared<const core::json::Value>(std::move(value))) {}
// Two that share one value are equal without comparing its contents.
bool operator==(const Params& a, const Params& b) { return a.value_ == b.value_ || *a.value_ == *b.value_; }

std::string_view key_id(Key key) { return script_detail::key_ids[static_cast<std::size_t>(key)]; }

// The short name of a key: ArrowUp is "Up", Num3 is "3", and the rest keep their id.
std::string_view key_name(Key key) {
  const auto i = static_cast<std::size_t>(key);
  if (key <= Key::ArrowUp) return script_detail::arrow_names[i];
  if (key >= Key::Num0 && key <= Key::Num9) return script_detail::digit_names[i - static_cast<std::size_t>(Key::Num0)];
  return script_detail::key_ids[i];
}

// Splits a line at white space, with double quotes keeping blanks inside a word: click "Save as" 2
// gives three words. A quote in the middle of a word carries it on, so ab"c d" is the one word abc
// d. There is no way to write a quote inside quotes. If the last quote isn't closed, the rest of
// the line is one word.
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::string current;
  bool in_quotes = false;
  std::size_t pos = 0;
  while (pos < line.size()) {
    if (line[pos] == '"') {
      // A closing quote ends its word even when nothing stood between the quotes.
      if (in_quotes) out.push_back(std::exchange(current, {}));
      in_quotes = !in_quotes;
      ++pos;
      continue;
    }
    bool blank = false;
    // Moves by whole code points, so white space outside ASCII splits words too and a longer
    // sequence isn't torn apart.
    const std::size_t n = script_detail::unit(line, pos, blank);
    if (blank && !in_quotes) {
      if (!current.empty()) out.push_back(std::exchange(current, {}));
    } else {
      current.append(line.substr(pos, n));
    }
    pos += n;
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

// Replaces $NAME and ${NAME} with the environment's value, or with nothing when it is unset. With
// OUT set to /tmp, "$OUT/a" becomes "/tmp/a". A dollar sign that no name follows stays as it is,
// as in "$5". Inserted values aren't searched for further variables.
std::string expand(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t dollar = text.find('$', i);
    if (dollar == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, dollar - i));
    const std::size_t j = dollar + 1;
    std::string_view name;
    std::size_t after = j;
    // An opening brace without a closing one isn't a name, so the dollar sign stays in the text
    // and so does the brace.
    const std::size_t close = j < text.size() && text[j] == '{' ? text.find('}', j + 1) : std::string_view::npos;
    if (close != std::string_view::npos) {
      name = text.substr(j + 1, close - j - 1);
      after = close + 1;
    } else {
      while (after < text.size() && script_detail::name_char(text[after])) ++after;
      name = text.substr(j, after - j);
    }
    if (!name.empty() && script_detail::name_start(name.front())) {
      out += script_detail::env_value(name);
      i = after;
    } else {
      out += '$';
      // Goes on right after the dollar sign, so in "$$OUT" the first stays and the second still
      // starts a variable.
      i = j;
    }
  }
  return out;
}

// Splits at the first comma and trims both halves, so a quoted "10, 20" works like 10,20.
core::Result<Point> point(std::string_view word) {
  const std::size_t comma = word.find(',');
  if (comma == std::string_view::npos) return core::fail_with(fmt::format("{}: expected x,y in mm", word));
  const auto x = text::read_float(text::trim(word.substr(0, comma)));
  if (!x) return core::fail_with(fmt::format("{}: bad x", word));
  const auto y = text::read_float(text::trim(word.substr(comma + 1)));
  if (!y) return core::fail_with(fmt::format("{}: bad y", word));
  return Point{*x, *y};
}

core::Result<Modifiers> modifiers(std::string_view word) {
  Modifiers mods;
  for (const std::string_view piece : script_detail::split_plus(word)) {
    if (auto added = script_detail::add_modifier(mods, piece); !added) return std::unexpected(added.error());
  }
  return mods;
}

// The last piece is the key and those before it are modifiers: "cmd+shift+S" is S with both held.
// A key without modifiers is a single piece.
core::Result<Combo> combo(std::string_view word) {
  const auto pieces = script_detail::split_plus(word);
  Combo c;
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    if (auto added = script_detail::add_modifier(c.modifiers, pieces[i]); !added) return std::unexpected(added.error());
  }
  const std::string_view piece = pieces.back();
  for (std::size_t k = 0; k < key_count; ++k) {
    const auto key = static_cast<Key>(k);
    // Short names and ids both match, whatever their ASCII case: "up" and "arrowup" find the same
    // key, and so do "3" and "num3".
    if (core::ascii_iequals(piece, key_name(key)) || core::ascii_iequals(piece, key_id(key))) {
      c.key = key;
      return c;
    }
  }
  return core::fail_with(fmt::format("unknown key {}", piece));
}

// Reads the command's id, quoted or up to the first blank, and takes all that follows as JSON. It
// works on the raw line so that the quotes within the JSON are still there.
core::Result<step::Run> run_step(std::string_view line) {
  // A keyword that became "run" through expansion leaves no id to read.
  std::string_view rest = line.starts_with("run") ? text::trim_start(line.substr(3)) : std::string_view{};
  std::string_view id;
  if (rest.starts_with('"')) {
    const std::size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) return core::fail_with("run: the command's id has no closing quote");
    // Starts after the opening quote and leaves out the closing one; blanks between the two belong
    // to the id.
    id = rest.substr(1, close - 1);
    rest = rest.substr(close + 1);
  } else {
    std::size_t end = 0;
    bool blank = false;
    while (end < rest.size()) {
      const std::size_t n = script_detail::unit(rest, end, blank);
      if (blank) break;
      end += n;
    }
    id = rest.substr(0, end);
    rest = rest.substr(end);
  }
  std::string expanded_id = expand(id);
  // Checked after expansion, so an id made up of an unset variable is refused as well.
  if (expanded_id.empty()) {
    return core::fail_with("run wants a command's id: run \"file.save\" {\"path\": \"$OUT/a.tavel\"}");
  }
  // Variables are filled in before the JSON is read, so one can stand for a whole number or object
  // as well as for part of a string.
  const std::string params_text = expand(text::trim(rest));
  if (params_text.empty()) return step::Run{std::move(expanded_id), Params{}};
  // When a key comes twice the last one counts: {"a": 1, "a": 2} gives a = 2.
  auto params = core::json::parse(params_text, core::json::Duplicates::KeepLast);
  if (!params) {
    return core::fail_with(fmt::format("run {}: the params aren't JSON: {}", expanded_id, params.error().message));
  }
  return step::Run{std::move(expanded_id), Params{std::move(*params)}};
}

namespace detail {

core::Result<std::vector<KitLine>> parse(std::string_view text, const OfferCheck& offer) {
  // A byte order mark some editors write before the first line is no part of its step.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<KitLine> lines;
  std::uint64_t number = 0;
  // Lives outside the loop so that the numbering of claimed checks runs on through the whole
  // script.
  std::size_t taken = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t feed = text.find('\n', start);
    std::string_view raw = text.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
    // After the last line start goes one past the end, which stops the loop. A text that ends in a
    // line feed yields one more, empty line.
    start = feed == std::string_view::npos ? text.size() + 1 : feed + 1;
    // Blank lines and comments are counted too, so the number in an error is the one an editor
    // shows.
    ++number;
    if (raw.ends_with('\r')) raw.remove_suffix(1);
    // " #" starts a comment anywhere, quotes or not; "rgb#2" stays one word.
    if (const std::size_t hash = raw.find(" #"); hash != std::string_view::npos) raw = raw.substr(0, hash);
    const std::string_view line = text::trim(raw);
    // A "#" at the very start has no space before it and isn't cut above, so it is looked for
    // here.
    if (line.empty() || line.starts_with('#')) continue;
    script_detail::Words ws = words(line);
    // A lone quote leaves no words, so no keyword: nothing to do on that line.
    if (ws.empty()) continue;
    // Expanding after the split keeps a value with blanks or quotes in one word. The keyword is
    // expanded as well.
    for (std::string& w : ws) w = expand(w);
    auto step = script_detail::kit_step(line, ws, offer, taken);
    if (!step) return core::fail_with(fmt::format("line {}: {}", number, step.error().message));
    // Keeps the line as written, trimmed and without its comment, with the variables still
    // unexpanded.
    lines.push_back(KitLine{std::move(*step), std::string(line), number});
  }
  return lines;
}

}  // namespace detail

}  // namespace zorl::workflow::script
