/*
 * Builds the agents, privacy and updates pages in two stages. The *_lines functions turn facts and
 * wording into a list of InfoLine values without drawing, and draw_lines() then maps each kind of
 * line to a widget. The page functions join the two inside sections, and draw their sections only
 * when no search is narrowing the page. The updates page adds a button, whose click is passed on
 * as cx.action rather than carried out here.
 */
#include "zorl/ui/prefs_info_pages.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "zorl/product/prefs.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/actions.hpp"
#include "zorl/ui/agents.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/prefs.hpp"
#include "zorl/ui/prefs_pages.hpp"
#include "zorl/ui/registry.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/sheets.hpp"

namespace zorl::ui::prefs_pages {

namespace {
namespace info_detail {

namespace m = theme::measure;

// The bridge keeps at most this many entries; a longer list is cut here too, so the
// page never grows without bound.
constexpr std::size_t activity_shown = 20;

// These small builders fix which InfoLine fields each kind fills, in the order the aggregate
// expects. Only a status line carries a tone of its own; the others pass 0, which draw_lines()
// does not read.
InfoLine status(std::string text, std::uint8_t tone) { return {InfoLine::Kind::Status, {}, std::move(text), tone}; }
InfoLine value(std::string label, std::string text) {
  return {InfoLine::Kind::Value, std::move(label), std::move(text), 0};
}
InfoLine dim_line(std::string text) { return {InfoLine::Kind::Dim, {}, std::move(text), 0}; }
InfoLine item_line(std::string title, std::string text) {
  return {InfoLine::Kind::Item, std::move(title), std::move(text), 0};
}
InfoLine gap() { return {InfoLine::Kind::Gap, {}, {}, 0}; }

// The tone arrives as a plain number, so only 0 to 3 are cast to the enum; a 7, for instance,
// becomes Neutral. The literal tones passed to status() rely on the enum keeping its numbering.
sections::StatusTone tone_of(std::uint8_t tone) {
  return tone <= 3 ? static_cast<sections::StatusTone>(tone) : sections::StatusTone::Neutral;
}

// Lines are drawn strictly in list order, so the *_lines functions alone decide the layout of a
// page. There is no default case: a new kind would draw nothing until it is added here.
void draw_lines(Region& area, const std::vector<InfoLine>& lines) {
  for (const InfoLine& line : lines) {
    switch (line.kind) {
      case InfoLine::Kind::Status: sections::status_line(area, line.text, tone_of(line.tone)); break;
      case InfoLine::Kind::Value: layout::value_row(area, line.label, line.text); break;
      case InfoLine::Kind::Dim: dim(area, line.text); break;
      case InfoLine::Kind::Item: item(area, line.label, line.text); break;
      case InfoLine::Kind::Gap: sections::add_space(area, m::space_4(theme::Tokens::get())); break;
    }
  }
}

// The hand-drawn sections speak for the whole page, so a search that matched only some
// of its fields leaves them out.
bool unfiltered(const prefs::Cx& cx) { return !cx.hits.has_value() || cx.show_all; }

}  // namespace info_detail
}  // namespace

// The first status line reports exactly one state, and listening takes precedence: an error is
// shown only when the channel is not listening, and "Off" only when neither is set.
std::vector<InfoLine> connection_lines(const agents::AgentsFacts& facts, const sheets::Words& words) {
  std::vector<InfoLine> out;
  if (facts.listening) {
    out.push_back(info_detail::status(fmt::format("Listening on {}, for this computer only.", *facts.listening), 3));
  } else if (facts.error) {
    out.push_back(info_detail::status(fmt::format("The channel couldn't start: {}", *facts.error), 1));
  } else {
    out.push_back(info_detail::status("Off: nothing can connect.", 0));
  }
  // Waiting commands are mentioned only beside a listening channel, as is the connection count
  // below. The token file and server lines appear whenever their facts are present, even if the
  // channel is off.
  if (facts.listening && facts.waiting) {
    out.push_back(info_detail::status(fmt::format("Agents' commands wait: {}. Reading goes on.", *facts.waiting), 1));
  }
  if (facts.listening) out.push_back(info_detail::value("Connections", fmt::format("{}", facts.connections)));
  if (facts.token_file) out.push_back(info_detail::value("Token file", *facts.token_file));
  if (facts.mcp_server) out.push_back(info_detail::value("MCP server", *facts.mcp_server));
  out.push_back(info_detail::gap());
  // A note replaces only the sentence about asking first. The sentence about the token is put in
  // front of either text.
  const std::string paragraph =
      facts.note ? *facts.note
                 : fmt::format(
                       "Anything that works a machine or sends work out asks you in {}'s window first, "
                       "and runs only if you allow it.",
                       words.name);
  out.push_back(info_detail::dim_line(
      fmt::format("An agent needs the token, which only your user account can read. {}", paragraph)));
  return out;
}

// Takes entries from the front of the list without sorting them: with 25 entries, those at 0 to 19
// are shown. An empty list still yields one line, so the section is not blank.
std::vector<InfoLine> activity_lines(const agents::AgentsFacts& facts) {
  std::vector<InfoLine> out;
  if (facts.activity.empty()) {
    out.push_back(info_detail::dim_line("Nothing yet."));
    return out;
  }
  const std::size_t shown = std::min(facts.activity.size(), info_detail::activity_shown);
  out.reserve(shown);
  for (std::size_t i = 0; i < shown; ++i) {
    const agents::AgentActivity& entry = facts.activity[i];
    out.push_back(info_detail::status(fmt::format("{}  {}: {}", entry.when, entry.what, entry.outcome), entry.tone));
  }
  return out;
}

// Applies the same limit as activity_lines(), so the caption matches the rows on the page: 25
// entries give "20". An empty list has no caption, rather than a 0 above "Nothing yet."
std::optional<std::string> activity_caption(const agents::AgentsFacts& facts) {
  if (facts.activity.empty()) return std::nullopt;
  return fmt::format("{}", std::min(facts.activity.size(), info_detail::activity_shown));
}

// The opening and closing words are chosen by the same flag, so the entry cannot contradict
// itself. With auto_check false it starts "Only when you ask" and ends "Automatic checks are off."
// The rest is fixed text, which has to be edited by hand if what is sent changes.
std::vector<InfoLine> privacy_lines(bool auto_check, const sheets::Words& words) {
  const std::string_view lead = auto_check ? "When it opens and once a day:" : "Only when you ask (Check for Updates…):";
  const std::string_view tail = auto_check ? "Turn them off on the Updates page." : "Automatic checks are off.";
  return {
      info_detail::item_line("Update checks", fmt::format("{} {}'s version, your system and the update channel. {}",
                                                          lead, words.name, tail)),
      info_detail::item_line("Problem reports",
                             "Only when you send one, from your own mail or browser, with just what you ticked."),
      info_detail::gap(),
      info_detail::dim_line(
          fmt::format("Nothing else: no usage statistics, no tracking, and never your {}.", words.files)),
  };
}

// The problem line is added to the update line, not put in its place, so the version and update
// state stay visible when something went wrong.
std::vector<InfoLine> version_lines(const sheets::UpdateFacts& facts, const sheets::Words& words) {
  std::vector<InfoLine> out;
  out.push_back(info_detail::value("Version", fmt::format("{} {}", words.name, facts.version)));
  out.push_back(info_detail::value("Updates", facts.line(words)));
  if (facts.problem) out.push_back(info_detail::status(*facts.problem, 1));
  return out;
}

// Absent facts are not the same as an idle channel: they give a single placeholder section, while
// facts with nothing listening still go through connection_lines() and say so.
void agents_page(Region& area, prefs::Cx& cx) {
  if (!info_detail::unfiltered(cx)) return;
  const std::optional<agents::AgentsFacts>& facts = cx.env.agents;
  if (!facts) {
    prefs::section(area, cx, "Connection", std::nullopt, [](Region& body) { dim(body, "Nothing to show yet."); });
    return;
  }
  const sheets::Words& words = cx.env.words;
  prefs::section(area, cx, "Connection", std::nullopt,
                 [&](Region& body) { info_detail::draw_lines(body, connection_lines(*facts, words)); });
  prefs::section(area, cx, "Recent activity", activity_caption(*facts),
                 [&](Region& body) { info_detail::draw_lines(body, activity_lines(*facts)); });
}

void privacy_page(Region& area, prefs::Cx& cx) {
  if (!info_detail::unfiltered(cx)) return;
  // Read each frame, so flipping the option in the window shows before it is saved.
  const bool auto_check = cx.values.boolean("updates.auto_check");
  const sheets::Words& words = cx.env.words;
  prefs::section(area, cx, "What goes over the network", std::nullopt,
                 [&](Region& body) { info_detail::draw_lines(body, privacy_lines(auto_check, words)); });
}

// Without update facts this section, button included, is left out; there is no placeholder like
// the one on the agents page.
void updates_page(Region& area, prefs::Cx& cx) {
  const std::optional<sheets::UpdateFacts>& facts = cx.env.updates;
  if (info_detail::unfiltered(cx) && facts) {
    const sheets::Words& words = cx.env.words;
    prefs::section(area, cx, "This version", std::nullopt, [&](Region& body) {
      info_detail::draw_lines(body, version_lines(*facts, words));
      const bool busy = facts->busy;
      // The row hands back the button's own Response, which supplies both the rectangle to publish
      // and the click to test.
      const Response pressed = layout::row(body, "", [busy](Region& control) {
        return actions::button(control, "Check for updates now", actions::ButtonKind::SecondaryIf, !busy);
      });
      // Published whether or not the button is enabled, so the target keeps its name while a check
      // is running.
      registry::publish_target("prefs:check_updates", pressed.rect);
      // While a check or a download runs the button is disabled; another request then
      // would only be dropped by the updater.
      if (pressed.clicked && !busy) cx.action = prefs::PageAction::CheckForUpdates;
    });
  }
}

}  // namespace zorl::ui::prefs_pages
