#include "zorl/ui/agents.hpp"

#include <algorithm>
#include <cmath>

#include <unicode/uchar.h>

#include "zorl/core/utf8.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/confirm.hpp"

// The one place that may make grants: a person's "Allow once" in the prompt below.
struct zorl::commands::registry::PersonConfirmation {
  static PersonKey key() { return {}; }
};

namespace zorl::ui::agents {

namespace {
namespace agents_detail {

// Characters that draw nothing, move or reorder what follows, or end the line: a detail
// line holding them could show something other than what runs.
bool hides_or_breaks(char32_t c) {
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR: return true;
    default: return false;
  }
}

void append_unit(std::string& out, std::uint32_t unit) {
  static constexpr char hex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += hex[(unit >> static_cast<unsigned>(shift)) & 0xFu];
}

// Wraps a paragraph at the region's width, whatever wrap mode the region is in.
void paragraph(Region& ui, std::string_view text, float size, gui::Color colour) {
  gui::TextFormat format{{size, ""}};
  format.wrap_width = std::fmax(ui.available().width(), 0.0f);
  const auto galley = gui::layout(ui.ctx(), text, format);
  const gui::Vec2 s = galley->size();
  const Response r = ui.allocate({std::isfinite(s.x) ? std::fmax(s.x, 0.0f) : 0.0f, std::isfinite(s.y) ? s.y : 0.0f},
                                 gui::Sense::hover());
  ui.painter().text(r.rect.min, galley, colour);
  gui::AccessNode& node = ui.ctx().publish_node(r.id, gui::Role::Label);
  node.label = std::string(text);
  node.bounds = r.rect;
  node.disabled = !ui.enabled();
}

}  // namespace agents_detail
}  // namespace

std::string escape_invisible(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = core::utf8::next(text, pos);
    if (!agents_detail::hides_or_breaks(c)) {
      out.append(text.substr(start, pos - start));
    } else if (c < 0x10000) {
      agents_detail::append_unit(out, static_cast<std::uint32_t>(c));
    } else {
      // Written as JSON writes it, a surrogate pair, so an escaped string still reads back.
      const auto v = static_cast<std::uint32_t>(c) - 0x10000u;
      agents_detail::append_unit(out, 0xD800u + (v >> 10));
      agents_detail::append_unit(out, 0xDC00u + (v & 0x3FFu));
    }
  }
  return out;
}

std::string params_text(const core::json::Value& params) {
  const std::string json = core::json::write(params, core::json::Layout::Compact);
  if (core::utf8::count(json) <= params_shown) return escape_invisible(json);
  std::string cut = escape_invisible(core::utf8::truncate(json, params_shown));
  cut += "\u2026";
  return cut;
}

std::string prompt_title(std::string_view label) {
  std::string out = "Allow an agent to run \u201c";
  out += label;
  out += "\u201d?";
  return out;
}

std::string prompt_paragraph(const AgentAsk& ask) {
  std::string out(ask.agent);
  out += " asked ";
  out += ask.app;
  out += " to run this. It works a machine or sends work out, so it waits for you: nothing runs unless you allow it. ";
  out += ask.help;
  return out;
}

std::string prompt_detail(const AgentAsk& ask) {
  std::string out(ask.command);
  out += ' ';
  out += params_text(ask.params);
  return out;
}

bool armed_at(double shown_at, double now) {
  const double elapsed = now - shown_at;
  return elapsed >= 1.0;  // false for NaN
}

std::optional<double> repaint_wait(double shown_at, double now) {
  if (armed_at(shown_at, now)) return std::nullopt;
  const double elapsed = now - shown_at;
  // A clock that is not a number never arms; asking again at once would spin the window.
  if (std::isnan(elapsed)) return 1.0;
  return std::fmin(1.0, std::fmax(0.01, 1.0 - elapsed));
}

PromptAnswer agent_confirm(gui::Context& ctx, const AgentAsk& ask) {
  const double now = ctx.time();
  const bool armed = armed_at(ask.shown_at, now);
  if (const auto wait = repaint_wait(ask.shown_at, now)) ctx.request_repaint_after(*wait);

  const std::string title = prompt_title(ask.label);
  const std::string detail = prompt_detail(ask);
  const std::string paragraph = prompt_paragraph(ask);

  confirm::Confirm q;
  q.id = WidgetId{}.with(ask.ask);
  q.icon = "warning";
  q.title = title;
  q.ok = "Allow once";
  q.cancel = "Don't allow";
  q.detail = detail;
  q.tone = confirm::ConfirmTone::Warning;
  q.enter = confirm::Action::Cancel;

  const confirm::Answer answer = q.show(ctx, armed, [&](Region& ui) {
    const theme::Tokens t = theme::Tokens::get();
    agents_detail::paragraph(ui, paragraph, theme::measure::body_size(t), t.form_ink);
  });
  if (answer.dismissed || answer.action == confirm::Action::Cancel) return PromptAnswer{std::in_place};
  if (answer.action == confirm::Action::Ok && armed) {
    return commands::registry::Grant::person_allowed(commands::registry::PersonConfirmation::key(), ask.command,
                                                     ask.params, ask.ask);
  }
  return std::nullopt;
}

}  // namespace zorl::ui::agents
