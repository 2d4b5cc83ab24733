// What the application offers agents beside its commands: the jobs they can watch, the
// revision of the front document, and the catch-up that lets the windowless application
// finish its background work before an agent's next request is served.
#pragma once

#include <chrono>

namespace tavelo::app {

class App;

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
