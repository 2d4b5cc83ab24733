// What the application offers agents beside its commands: the jobs they can watch, the
// revision of the front document, and the catch-up that lets the windowless application
// finish its background work before an agent's next request is served.
#pragma once

#include <chrono>

namespace zorl::control_bridge {
class Port;
}

namespace tavelo::app {

class App;
class Host;

// The agents' step: hands the bridge the "agents.enabled" preference and the wait
// reason, serves the agents through the window's port, then puts the open sheet, the
// preferences window and the command palette back if that changed any of them.
void serve_agents(App& app, zorl::control_bridge::Port& port, bool toolkit_dragging);
// The agents' requests between frames (`AgentBridge::errands`); true when a frame must follow.
bool agent_errands(App& app, zorl::control_bridge::Port& port);

// Moves this frame's dropped files and the handed-over ones into the queue.
void handle_drops(App& app, Host& host);
// Opens the queued files by extension while no sheet is open.
void open_queue(App& app, Host& host);
// Once there is something: one toast that says which start files were set aside.
void tell_set_aside(App& app);

namespace agents {

// How long a catch-up waits for background jobs at most, and how often it looks.
inline constexpr std::chrono::milliseconds catch_up_limit{600'000};
inline constexpr std::chrono::milliseconds catch_up_poll{20};

// Any open document, front or behind, has a background job.
bool any_job(const App& app);

// Polls the jobs every `poll` while any document has one, but no longer than `limit` from
// the start; a job still running then is left running. Then drops every toast and brings
// the front document's plan up to date.
void catch_up(App& app, std::chrono::milliseconds limit, std::chrono::milliseconds poll);

}  // namespace agents
}  // namespace tavelo::app
