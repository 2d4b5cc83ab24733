// Ranking commands for a typed query, and the nearest command id for one that names no
// command. Pure functions over texts: matching ignores case (the full Unicode lowercase
// mapping), lengths of words count characters, texts compare byte for byte, and equal
// scores keep a fixed order. Scores are unsigned; higher is better.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ranges>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zorl::commands::search {

// One command as the search sees it; the texts belong to the caller for the call.
struct Candidate {
  std::string_view id = {};     // "file.open"
  std::string_view label = {};  // "Open design…"
  std::string_view help = {};   // the one-line help text
  std::span<const std::string_view> keywords = {};
  std::string_view group = {};  // "Edit"
  bool enabled = true;     // the command can run now
};

// The indices of the candidates that match, best first. `recent` holds the ids of the
// commands run lately, newest first; they lead when the query is empty.
std::vector<std::size_t> rank(std::string_view query, std::span<const Candidate> candidates,
                              std::span<const std::string_view> recent);

// The match of a query, already trimmed and lowercased, against one candidate: an exact
// label 1000000, else the best of label, id (nine tenths), keywords, help words and group.
std::uint32_t score_candidate(std::string_view query, const Candidate& candidate);

// `score`, with a one-edit typo of a word worth 450 for queries of 4 to 32 characters,
// which also lose their scattered-letter matches.
std::uint32_t command_score(std::string_view query, std::string_view text);

// The base match of a lowercased query against a text: prefix (500-999), word prefix
// (800), substring (600), letters in order (10-300), or 0.
std::uint32_t score(std::string_view query, std::string_view text);

// Levenshtein distance (no transpositions) between the characters of a query and the
// first 128 characters of the lowercased text.
std::size_t edit_distance(std::span<const char32_t> query, std::string_view text);

namespace detail {
// The first 128 characters of the trimmed, lowercased text.
std::vector<char32_t> closest_query(std::string_view typed);
}  // namespace detail

// The id nearest to one that names no command: within 2 edits (3 for a text of more than
// six characters), the smallest distance, then the smallest id in byte order, then the
// first met. None for fewer than 3 characters.
// The answer views one of the ids, so a range that makes its texts on the fly (a
// std::string per step) is refused.
template <std::ranges::input_range R>
  requires std::convertible_to<std::ranges::range_reference_t<R>, std::string_view> &&
           (std::is_lvalue_reference_v<std::ranges::range_reference_t<R>> ||
            std::is_trivially_copyable_v<std::ranges::range_reference_t<R>>)
std::optional<std::string_view> closest(std::string_view typed, R&& ids) {
  const std::vector<char32_t> q = detail::closest_query(typed);
  if (q.size() < 3) return std::nullopt;
  const std::size_t limit = q.size() > 6 ? 3 : 2;
  std::optional<std::string_view> best;
  std::size_t best_distance = 0;
  for (auto&& id : ids) {
    const std::string_view text = id;
    const std::size_t d = edit_distance(q, text);
    if (d > limit) continue;
    if (!best || d < best_distance || (d == best_distance && text < *best)) {
      best = text;
      best_distance = d;
    }
  }
  return best;
}

}  // namespace zorl::commands::search
