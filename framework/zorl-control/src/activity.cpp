#include "zorl/control/activity.hpp"

#include <chrono>

#include "zorl/core/text.hpp"

namespace zorl::control::activity {

std::string Outcome::words() const {
  return std::visit(core::Overload{
                        [](const Done&) { return std::string("done"); },
                        [](const Waiting&) { return std::string("waiting for you"); },
                        [](const Declined& d) { return d.text; },
                        [](const Refused& r) { return r.text; },
                        [](const Failed& f) { return f.text; },
                    },
                    value);
}

std::uint64_t system_seconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return s < 0 ? 0 : static_cast<std::uint64_t>(s);
}

void Activity::note(std::uint64_t conn, std::string text, Outcome outcome) {
  // Read the clock outside the lock: an injected clock may be slow.
  const std::uint64_t now = clock_();
  std::lock_guard g(lock_);
  while (entries_.size() >= capacity) entries_.pop_front();
  entries_.push_back(Entry{std::move(outcome), std::move(text), conn, now});
}

std::vector<Entry> Activity::recent(std::size_t n) const {
  std::lock_guard g(lock_);
  std::vector<Entry> out;
  const std::size_t k = std::min(n, entries_.size());
  out.reserve(k);
  for (auto it = entries_.rbegin(); it != entries_.rend() && out.size() < k; ++it) out.push_back(*it);
  return out;
}

}  // namespace zorl::control::activity
