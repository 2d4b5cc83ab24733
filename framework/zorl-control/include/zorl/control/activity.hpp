// The in-memory log of what agents did, shared between the control server's threads and
// the window; it keeps the newest 100 entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace zorl::control::activity {

struct Done {
  friend bool operator==(const Done&, const Done&) = default;
};
struct Waiting {
  friend bool operator==(const Waiting&, const Waiting&) = default;
};
struct Declined {
  std::string text;
  friend bool operator==(const Declined&, const Declined&) = default;
};
struct Refused {
  std::string text;
  friend bool operator==(const Refused&, const Refused&) = default;
};
struct Failed {
  std::string text;
  friend bool operator==(const Failed&, const Failed&) = default;
};

struct Outcome {
  std::variant<Done, Waiting, Declined, Refused, Failed> value;
  // The text shown for the outcome.
  std::string words() const;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

struct Entry {
  Outcome outcome;
  std::string text;
  std::uint64_t conn = 0;
  std::uint64_t time = 0;  // whole seconds since 1970 (UTC), 0 before
  friend bool operator==(const Entry&, const Entry&) = default;
};

// Whole seconds since 1970; injected so tests don't depend on the clock.
using Clock = std::function<std::uint64_t()>;
std::uint64_t system_seconds();

inline constexpr std::size_t capacity = 100;

class Activity {
 public:
  explicit Activity(Clock clock = system_seconds) : clock_(std::move(clock)) {}

  void note(std::uint64_t conn, std::string text, Outcome outcome);
  // The newest entries, at most n, newest first.
  std::vector<Entry> recent(std::size_t n) const;

 private:
  Clock clock_;
  mutable std::mutex lock_;
  std::deque<Entry> entries_;
};

}  // namespace zorl::control::activity
