#include "production/production.hpp"
#include "zorl/core/text.hpp"

#include <array>
#include <map>
#include <string_view>
#include <unordered_map>

namespace tavelo::production {

using pattern::Cmd;

std::vector<Machine> machines() {
  using formats::Format;
  return {
      {"Poolin EOX (15 needles)", 1000, 15, Format::Dst},
      {"Poolin EOC05 / 06 / 07", 800, 1, Format::Dst},
      {"Brother / Baby Lock", 800, 1, Format::Pes},
      {"Janome / Elna", 800, 1, Format::Jef},
      {"Tajima / other multi-needle", 1000, 15, Format::Dst},
      {"Bernina / Melco", 800, 1, Format::Exp},
  };
}

namespace {

// Whole texts, only A-Z folded, nothing trimmed; an empty code matches nothing, not
// even an empty entry.
bool same_code(std::string_view code, std::string_view entry) {
  return !code.empty() && zorl::core::ascii_iequals(code, entry);
}

// The needle of the first loaded entry holding the code; entries past the 255th have
// no needle number and are never matched.
std::uint8_t loaded_needle(std::string_view code, std::span<const std::string> loaded) {
  const std::size_t n = std::min(loaded.size(), max_loaded);
  for (std::size_t i = 0; i < n; ++i) {
    if (same_code(code, loaded[i])) return static_cast<std::uint8_t>(i + 1);
  }
  return 0;
}

class Chooser {
 public:
  Chooser(const design::Design& design, std::uint8_t needles, std::span<const std::string> loaded)
      : threads_(design.threads), count_(needles == 0 ? 1 : needles) {
    // Looked up once per thread: a colour change must not rescan the loaded list.
    loaded_of_.reserve(threads_.size());
    for (const design::Thread& t : threads_) loaded_of_.push_back(loaded_needle(t.code, loaded));
    for (const design::Thread& t : threads_) {
      if (t.needle != 0) reserved_[t.needle] = true;
    }
    for (const std::uint8_t n : loaded_of_) {
      if (n != 0) reserved_[n] = true;
    }
  }

  std::uint8_t choose(std::optional<ThreadIndex> thread) {
    if (thread) {
      if (const auto hit = memo_.find(*thread); hit != memo_.end()) return hit->second;
    }
    std::uint8_t needle = 0;
    if (thread && thread->value < threads_.size()) {
      const std::size_t t = thread->value;
      needle = threads_[t].needle != 0 ? threads_[t].needle : loaded_of_[t];
    }
    if (needle == 0) needle = rotate();
    if (thread) memo_.emplace(*thread, needle);
    return needle;
  }

 private:
  // Turns down at most `count_` reserved candidates, so a machine whose every needle is
  // reserved takes the candidate the rotation began with.
  std::uint8_t rotate() {
    unsigned candidate = counter_;
    for (unsigned turned = 0; reserved_[candidate] && turned < count_; ++turned) {
      candidate = candidate % count_ + 1;
      counter_ = candidate;
    }
    counter_ = candidate % count_ + 1;
    return static_cast<std::uint8_t>(candidate);
  }

  const std::vector<design::Thread>& threads_;
  std::vector<std::uint8_t> loaded_of_;  // per thread: its loaded needle, 0 for none
  std::array<bool, 256> reserved_{};
  unsigned count_;
  unsigned counter_ = 1;
  std::unordered_map<ThreadIndex, std::uint8_t> memo_;
};

// One step per colour block of the stitch list with its stops made colour changes,
// empty ones included.
std::vector<NeedleStop> block_steps(const design::Design& design, const pattern::Pattern& pattern,
                                    std::uint8_t needles, std::span<const std::string> loaded) {
  Chooser chooser(design, needles, loaded);
  // The first note at each stitch index wins.
  std::map<std::size_t, const std::string*> notes;
  for (const auto& n : pattern.pause_notes) notes.try_emplace(n.index, &n.text);
  auto note_at = [&](std::size_t j) -> std::optional<std::string> {
    if (const auto it = notes.find(j); it != notes.end()) return *it->second;
    return std::nullopt;
  };
  auto block_thread = [&](std::size_t k) -> std::optional<ThreadIndex> {
    if (k < pattern.threads.size()) return ThreadIndex{pattern.threads[k]};
    return std::nullopt;
  };

  std::vector<NeedleStop> plan;
  {
    const auto first = block_thread(0);
    plan.push_back({first, std::nullopt, 0, chooser.choose(first)});
  }
  std::size_t changes = 0;
  for (std::size_t j = 0; j < pattern.stitches.size(); ++j) {
    switch (pattern.stitches[j].cmd) {
      case Cmd::Stitch: ++plan.back().stitches; break;
      case Cmd::Stop: {
        const NeedleStop& last = plan.back();
        std::optional<std::string> note = note_at(j);
        plan.push_back({last.thread, note ? std::move(note) : std::optional<std::string>("Stop"), 0, last.needle});
        break;
      }
      case Cmd::ColorChange: {
        const auto thread = block_thread(++changes);
        plan.push_back({thread, note_at(j), 0, chooser.choose(thread)});
        break;
      }
      case Cmd::Jump:
      case Cmd::Trim:
      case Cmd::End: break;
    }
  }
  return plan;
}

}  // namespace

std::vector<NeedleStop> needle_plan(const design::Design& design, const pattern::Pattern& pattern,
                                    std::uint8_t needles, std::span<const std::string> loaded) {
  std::vector<NeedleStop> plan = block_steps(design, pattern, needles, loaded);
  std::erase_if(plan, [](const NeedleStop& s) { return s.stitches == 0 && !s.note; });
  return plan;
}

std::vector<std::uint8_t> block_needles(const design::Design& design, const pattern::Pattern& pattern,
                                        std::uint8_t needles, std::span<const std::string> loaded) {
  const std::vector<NeedleStop> steps = block_steps(design, pattern, needles, loaded);
  std::vector<std::uint8_t> out;
  out.reserve(steps.size());
  for (const NeedleStop& s : steps) out.push_back(s.needle);
  return out;
}

}  // namespace tavelo::production
