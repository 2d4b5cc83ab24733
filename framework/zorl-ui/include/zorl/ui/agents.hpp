// What the window shows of agents: the permission prompt a person answers before an
// agent's request that works a machine or sends work out may run, and the records the
// control bridge fills for the agents preference page. Window thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/commands/registry.hpp"
#include "zorl/core/json.hpp"
#include "zorl/gui/context.hpp"

namespace zorl::ui::agents {

// One line of recent agent activity on the agents page.
struct AgentActivity {
  std::string when;     // how long ago, in words
  std::string what;     // what was asked, with the connection it came from
  std::string outcome;  // the outcome in words
  std::uint8_t tone = 0;  // the status-line tone derived from the outcome: 0 neutral, 1 warning, 2 error
  friend bool operator==(const AgentActivity&, const AgentActivity&) = default;
};

// The facts of the agent-control channel the agents page shows; an absent text does
// not apply.
struct AgentsFacts {
  std::vector<AgentActivity> activity;     // the most recent first as the bridge orders them, at most 20
  std::optional<std::string> listening;    // the address the channel listens on
  std::optional<std::string> error;        // why the channel failed to start
  std::optional<std::string> token_file;   // the token file agents need
  std::optional<std::string> mcp_server;   // the line that starts the MCP server
  std::optional<std::string> waiting;      // a further status line under the listening line
  std::optional<std::string> note;         // replaces the page's standard paragraph
  std::uint64_t connections = 0;
  friend bool operator==(const AgentsFacts&, const AgentsFacts&) = default;
};

// One waiting request as the prompt needs it, borrowed from the bridge for the frame.
struct AgentAsk {
  std::string_view command;  // the command's id
  std::string_view label;    // its label as people see it
  std::string_view help;     // its help sentence
  std::string_view agent;    // who asks
  std::string_view app;      // the application's name
  const core::json::Value& params;
  std::uint64_t ask = 0;     // unique per waiting request
  double shown_at = 0;       // the input clock of the first frame this request was shown
};

// No answer yet (none), refused (an empty inner value) or allowed once with the grant.
using PromptAnswer = std::optional<std::optional<commands::registry::Grant>>;

// The most characters of the parameters' text the prompt shows before "…".
inline constexpr std::size_t params_shown = 600;

// The parameters as compact JSON, cut to `params_shown` characters and "…", with every
// control, format and line-separating character written as a \u escape, so that
// nothing in them can hide, reorder or break the line a person reads.
std::string params_text(const core::json::Value& params);
// The same escapes over any text (the cut is the caller's).
std::string escape_invisible(std::string_view text);

// "Allow an agent to run “{label}”?"
std::string prompt_title(std::string_view label);
// The paragraph above the detail box: who asks, why it waits, the command's help.
std::string prompt_paragraph(const AgentAsk& ask);
// "{command} {params_text}": what the detail box shows.
std::string prompt_detail(const AgentAsk& ask);

// Whether the prompt is armed at `now`: a second after it was first shown. A clock that
// is not a number never arms it.
bool armed_at(double shown_at, double now);
// How long to wait for the frame that arms it; none once armed.
std::optional<double> repaint_wait(double shown_at, double now);

// Shows the prompt for this frame and answers what the person chose. Only "Allow once"
// while armed allows; the close button, the backdrop, Escape, "Don't allow" and Enter
// once armed refuse.
PromptAnswer agent_confirm(gui::Context& ctx, const AgentAsk& ask);

}  // namespace zorl::ui::agents
