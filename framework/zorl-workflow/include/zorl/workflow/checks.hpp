// The checks of an "expect" step: what each compares in the captured controls, the
// keyboard focus and the application's state, and the note or message it answers with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "zorl/workflow/app.hpp"
#include "zorl/workflow/script.hpp"
#include "zorl/workflow/tree.hpp"

namespace zorl::workflow::checks {

// A check's answer: the note when it holds, else the message.
using Outcome = std::expected<std::string, std::string>;

// The application's state the library's own checks read.
class Facts {
 public:
  virtual ~Facts() = default;
  virtual std::size_t object_count() = 0;
  virtual std::size_t selected_count() = 0;
  virtual bool unsaved() = 0;
  virtual std::size_t open_documents() = 0;
  virtual std::optional<std::string> tool() = 0;
  virtual std::optional<std::string> front() = 0;
  virtual std::optional<std::string> font() = 0;
  virtual std::vector<std::string> toasts() = 0;
};

// What every check sees besides the application.
struct Seen {
  const std::vector<tree::Control>& controls;  // the last captured tree, in tree order
  std::optional<std::uint64_t> focused;        // the widget with the keyboard focus
};

Outcome check(const script::check::Focused& c, Facts& app, const Seen& seen);
Outcome check(const script::check::Objects& c, Facts& app, const Seen& seen);
Outcome check(const script::check::ObjectsOver& c, Facts& app, const Seen& seen);
Outcome check(const script::check::Selected& c, Facts& app, const Seen& seen);
Outcome check(const script::check::Shown& c, Facts& app, const Seen& seen);
Outcome check(const script::check::Hidden& c, Facts& app, const Seen& seen);
Outcome check(const script::check::Contains& c, Facts& app, const Seen& seen);
Outcome check(const script::check::Lacks& c, Facts& app, const Seen& seen);
Outcome check(const script::check::Disabled& c, Facts& app, const Seen& seen);
Outcome check(const script::check::Value& c, Facts& app, const Seen& seen);
Outcome check(const script::check::Saved& c, Facts& app, const Seen& seen);
Outcome check(const script::check::File& c, Facts& app, const Seen& seen);
Outcome check(const script::check::Tool& c, Facts& app, const Seen& seen);
Outcome check(const script::check::Toast& c, Facts& app, const Seen& seen);
Outcome check(const script::check::Font& c, Facts& app, const Seen& seen);
Outcome check(const script::check::Tabs& c, Facts& app, const Seen& seen);
Outcome check(const script::check::Front& c, Facts& app, const Seen& seen);
Outcome check(const script::check::Menu& c, Facts& app, const Seen& seen);
Outcome check(const script::check::Checked& c, Facts& app, const Seen& seen);
Outcome check(const script::check::Greyed& c, Facts& app, const Seen& seen);

// The application's facts through its workflow interface, for any interface built on
// `Facts` (the driver's adds the operations that act).
template <App A, class Base = Facts>
class FactsOf : public Base {
 public:
  explicit FactsOf(A& app) : app_(app) {}
  std::size_t object_count() override { return app_.object_count(); }
  std::size_t selected_count() override { return app_.selected_count(); }
  bool unsaved() override { return app_.unsaved(); }
  std::size_t open_documents() override { return app_.open_documents(); }
  std::optional<std::string> tool() override { return app_.tool(); }
  std::optional<std::string> front() override { return app_.front(); }
  std::optional<std::string> font() override { return app_.font(); }
  std::vector<std::string> toasts() override { return app_.toasts(); }

 protected:
  A& app_;
};

// One check against the window and the application; the application's own checks go to
// its `check`.
template <App A>
Outcome check_one(A& app, const script::CheckOf<A>& check, const std::vector<tree::Control>& controls,
                  std::optional<std::uint64_t> focused) {
  FactsOf<A> facts(app);
  const Seen seen{controls, focused};
  return std::visit(
      [&](const auto& c) -> Outcome {
        using T = std::remove_cvref_t<decltype(c)>;
        if constexpr (std::is_same_v<T, script::check::App<typename A::Check>>) {
          return app.check(c.check);
        } else {
          return checks::check(c, facts, seen);
        }
      },
      check);
}

}  // namespace zorl::workflow::checks
