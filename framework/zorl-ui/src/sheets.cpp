/*
 * Turns the updater's present state into a plain set of facts and a one-line status text.
 * UpdateFacts::of gathers the facts, and line() words them later without needing the updater.
 */
#include "zorl/ui/sheets.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "zorl/update/update.hpp"
#include "update_texts.hpp"

namespace zorl::ui::sheets {

// Optional parts of the updater become yes or no here: a job means busy, a reveal means the update
// is placed by hand.
UpdateFacts UpdateFacts::of(const update::updater::Updater& updater) {
  const update::Config& config = update::cfg();
  UpdateFacts facts;
  facts.version = std::string(config.product.version);
  facts.problem = updater.problem;
  facts.skipped = updater.skip;
  facts.status = updater.state;
  facts.received = updater.received();
  facts.place_by_hand = updater.reveal.has_value();
  facts.installs_itself = config.installs_itself();
  facts.auto_check = updater.settings.auto_check;
  facts.busy = updater.job.has_value();
  return facts;
}

std::string UpdateFacts::line(const Words& words) const {
  using update_texts::Fill;
  using update_texts::Text;
  // By the state's number: Idle, Checking, UpToDate, Available, Downloading, Ready, Failed.
  static constexpr std::array<Text, std::variant_size_v<update::updater::State>> lines{{
      {"Not checked yet.", {}},
      {"Checking for updates\u2026", {}},
      {"Up to date: {} is the newest.", {Fill::Current}},
      {"{} {} is available.", {Fill::Name, Fill::Release}},
      {"Downloading {} {}\u2026", {Fill::Name, Fill::Release}},
      {"{} {} is ready to install.", {Fill::Name, Fill::Release}},
      {"Couldn't update {}.", {Fill::Name}},
  }};
  // The variant's index picks the row, so the table must keep the order of the state's
  // alternatives: index 3 gives "{} {} is available."
  return update_texts::fill(lines[status.index()], status, words, version);
}

}  // namespace zorl::ui::sheets
