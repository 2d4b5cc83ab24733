/*
 * Builds what the thread card shows and carries out what was done in it. thread_model reads the
 * front document's design and selection, finds the thread in use, then looks up its needle and
 * chart status and lists the swatches. Thread numbers are compared only in the form chart_code
 * gives. The needle stops stay in a cache on the App, which needle_stops checks on every call.
 */
#include "app/state/documents/export.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "app/state/properties/properties_thread.hpp"
#include "production/production.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>


namespace tavelo::app {
namespace properties {

namespace {
namespace thread_detail {

// Compared directly because std::isspace needs a non-negative value, and bytes of UTF-8 text can
// be negative as char.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace thread_detail
}  // namespace

std::string chart_code(std::string_view code) {
  // Trimming goes first, as a leading space would hide the zeros behind it: " 0040A " becomes
  // "0040A", then "40A", then "40a".
  std::string_view s = thread_detail::trimmed(code);
  while (!s.empty() && s.front() == '0') s.remove_prefix(1);
  // Most numbers are plain ASCII, where ASCII folding is what full lower-casing gives:
  // the charts are walked every time the status is asked for.
  if (std::ranges::all_of(s, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string out(s);
    for (char& c : out) c = thread_detail::ascii_lower(c);
    return out;
  }
  std::string out;
  // The root locale keeps the result independent of the user's language; Turkish rules would lower
  // "I" to a dotless letter.
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

bool same_brand(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (thread_detail::ascii_lower(a[i]) != thread_detail::ascii_lower(b[i])) return false;
  }
  return true;
}

ThreadStatus thread_status(const design::Thread& thread, std::span<const production::Palette> charts) {
  // Tests the trimmed text, not the folded code: "000" counts as a number although chart_code
  // makes it empty.
  if (thread_detail::trimmed(thread.code).empty()) return {"No thread number yet: pick it from a chart", "warning"};
  const std::string code = chart_code(thread.code);
  for (const production::Palette& chart : charts) {
    if (!same_brand(chart.brand, thread.brand)) continue;
    for (const production::PaletteThread& entry : chart.threads) {
      if (chart_code(entry.code) == code) return {fmt::format("On your {} chart", chart.name), "form_dim"};
    }
  }
  return {"Not on your thread charts", "text_dim"};
}

std::optional<ThreadIndex> current_thread(const design::Design& design, std::span<const ObjectId> selection) {
  // Walks the design rather than the selection, so the order of selecting has no effect.
  for (const design::EmbObject& o : design.objects) {
    if (std::ranges::find(selection, o.id) != selection.end()) return o.color;
  }
  return std::nullopt;
}

bool threads_mixed(const design::Design& design, std::span<const ObjectId> selection) {
  std::optional<ThreadIndex> first;
  for (const design::EmbObject& o : design.objects) {
    if (std::ranges::find(selection, o.id) == selection.end()) continue;
    if (first && *first != o.color) return true;
    // Past the test above, this stores the same thread again; threads 2, 2, 5 return true at the
    // third object.
    first = o.color;
  }
  return false;
}

std::optional<std::uint8_t> needle_of(std::span<const production::NeedleStop> stops, ThreadIndex thread) {
  for (const production::NeedleStop& stop : stops) {
    if (stop.thread == thread) return stop.needle;
  }
  return std::nullopt;
}

const std::vector<production::NeedleStop>& needle_stops(App& app) {
  const Doc& d = app.front;
  std::optional<App::NeedleCache>& cache = app.needle_cache;
  // An input of needle_plan that is not compared here would leave old stops in use when it
  // changes. The reference returned points into the cache, so a later rebuild replaces the stops a
  // caller still holds.
  if (!cache || cache->doc != d.id || cache->generation != d.plan_generation ||
      cache->needles != app.machine().needles || cache->loaded != app.library.needles) {
    cache = App::NeedleCache{d.id, d.plan_generation, app.machine().needles, app.library.needles, needle_plan(app)};
  }
  return cache->stops;
}

ThreadModel thread_model(App& app, ThreadLabel label) {
  const design::Design& design = app.front.design;
  const std::span<const ObjectId> selection = app.front.selection;
  ThreadModel m;
  m.current = current_thread(design, selection);
  m.mixed = threads_mixed(design, selection);
  m.card = {"card_thread", "Thread", true, {}};
  // Tested first because `current` is set for a mixed selection too, to the first selected
  // object's thread; the needle below is then that thread's.
  if (m.mixed) {
    m.card.summary = "Mixed";
  } else if (m.current) {
    m.card.summary = label(design.thread(*m.current));
  }
  if (m.current) {
    m.needle = needle_of(needle_stops(app), *m.current);
    m.show_needle = m.needle.has_value() && app.machine().needles >= 2;
  }
  if (m.current && !m.mixed) {
    const design::Thread thread = design.thread(*m.current);
    m.thread_row = true;
    m.rgb = thread.rgb;
    m.label = label(thread);
    m.status = thread_status(thread, thread_charts(app));
  }
  m.swatches.reserve(design.threads.size());
  for (std::size_t i = 0; i < design.threads.size(); ++i) {
    const bool marked = !m.mixed && m.current && m.current->value == i;
    m.swatches.push_back({design.threads[i].rgb, label(design.threads[i]), marked});
  }
  return m;
}

void apply_thread(App& app, const ThreadRequests& requests) {
  // The pick goes first, so the command runs after it when both come in one frame.
  if (requests.pick) set_selected_color(app, *requests.pick);
  if (requests.threads_sheet) app.command(threads_sheet_command);
}

}  // namespace properties
}  // namespace tavelo::app
