#include "zorl/commands/search.hpp"

#include <algorithm>
#include <string>

#include "unicode.hpp"

namespace zorl::commands::search {
namespace {

// The pieces between non-alphanumeric characters; two separators in a row give an
// empty piece, kept unless `drop_empty`.
std::vector<std::string_view> words(std::string_view text, bool drop_empty = false) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unicode::Char c = unicode::next(text, i);
    if (!unicode::is_alphanumeric(c.value)) {
      if (!drop_empty || i > start) out.push_back(text.substr(start, i - start));
      start = i + c.size;
    }
    i += c.size;
  }
  if (!drop_empty || text.size() > start) out.push_back(text.substr(start));
  return out;
}

// The non-empty pieces between runs of white space.
std::vector<std::string_view> whitespace_words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unicode::Char c = unicode::next(text, i);
    if (unicode::is_white_space(c.value)) {
      if (i > start) out.push_back(text.substr(start, i - start));
      start = i + c.size;
    }
    i += c.size;
  }
  if (text.size() > start) out.push_back(text.substr(start));
  return out;
}

// Every query word is a prefix of at least one of the words.
bool all_prefixes(std::span<const std::string_view> query_words, std::span<const std::string_view> text_words) {
  return std::ranges::all_of(query_words, [&](std::string_view q) {
    return std::ranges::any_of(text_words, [&](std::string_view w) { return w.starts_with(q); });
  });
}

// A label or query as the exact-label test compares them: trimmed, without the trailing
// ellipses ("…", then "..."), trimmed again and lowercased.
std::string normalised(std::string_view text) {
  constexpr std::string_view ellipsis = "\u2026";
  text = unicode::trim(text);
  while (text.ends_with(ellipsis)) text.remove_suffix(ellipsis.size());
  while (text.ends_with("...")) text.remove_suffix(3);
  return unicode::lower(unicode::trim(text));
}

bool help_matches(std::span<const std::string_view> query_words, std::string_view help) {
  if (help.empty()) return false;
  if (query_words.empty()) return false;
  // A one-letter word would match nearly every help text.
  if (std::ranges::any_of(query_words, [](std::string_view w) { return unicode::count(w) < 2; })) return false;
  const std::string lowered = unicode::lower(help);
  const std::vector<std::string_view> help_words = words(lowered, true);
  return all_prefixes(query_words, help_words);
}

}  // namespace

namespace {

// `score` and `command_score` for a query of `n` characters, counted once by the caller.
std::uint32_t score_of(std::string_view query, std::size_t n, std::string_view text) {
  if (query.empty()) return 1;
  const std::string lowered = unicode::lower(text);
  if (lowered.starts_with(query)) return 1000 - static_cast<std::uint32_t>(std::min<std::size_t>(lowered.size(), 500));
  for (std::string_view w : words(lowered)) {
    if (w.starts_with(query)) return 800;
  }
  if (lowered.find(query) != std::string::npos) return 600;
  // Every character of the query must be found in the text: a longer query can't be, and
  // it is not decoded for nothing.
  if (n > unicode::count(lowered)) return 0;

  // The query's characters in order, each one not right after the last counting a gap
  // (the first counts one when the text does not begin with it).
  const std::vector<char32_t> q = unicode::chars(query);
  const std::vector<char32_t> t = unicode::chars(lowered);
  std::size_t at = 0;
  std::uint32_t gaps = 0;
  for (char32_t c : q) {
    if (at < t.size() && t[at] == c) {
      ++at;
      continue;
    }
    ++gaps;
    while (at < t.size() && t[at] != c) ++at;
    if (at == t.size()) return 0;
    ++at;
  }
  const std::uint32_t loss = std::min<std::uint32_t>(gaps, 15) * 20;
  return std::max<std::uint32_t>(300 - loss, 10);
}

std::uint32_t command_score_of(std::string_view query, std::size_t n, std::string_view text) {
  const std::uint32_t s = score_of(query, n, text);
  if (s >= 500) return s;
  if (n < 4) return s;
  if (n > 32) return 0;
  const std::vector<char32_t> q = unicode::chars(query);
  for (std::string_view w : words(text)) {
    const std::size_t len = unicode::count(w);
    if (len + 1 >= n && len <= n + 1 && edit_distance(q, w) == 1) return 450;
  }
  return 0;
}

}  // namespace

std::uint32_t score(std::string_view query, std::string_view text) { return score_of(query, unicode::count(query), text); }

std::uint32_t command_score(std::string_view query, std::string_view text) {
  return command_score_of(query, unicode::count(query), text);
}

std::size_t edit_distance(std::span<const char32_t> query, std::string_view text) {
  const std::vector<char32_t> t = unicode::chars(unicode::lower(text), 128);
  std::vector<std::size_t> prev(query.size() + 1);
  std::vector<std::size_t> row(query.size() + 1);
  for (std::size_t j = 0; j <= query.size(); ++j) prev[j] = j;
  for (std::size_t i = 1; i <= t.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= query.size(); ++j) {
      const std::size_t substitute = prev[j - 1] + (query[j - 1] == t[i - 1] ? 0 : 1);
      row[j] = std::min({prev[j] + 1, row[j - 1] + 1, substitute});
    }
    std::swap(prev, row);
  }
  return prev[query.size()];
}

namespace {

// What every candidate's score needs of the query, worked out once per ranking.
struct Query {
  std::string_view text;
  std::string exact;                     // as the exact-label test compares it
  std::vector<std::string_view> words;  // between runs of white space
  std::size_t count;                     // characters
  explicit Query(std::string_view q)
      : text(q), exact(normalised(q)), words(whitespace_words(q)), count(unicode::count(q)) {}
};

std::uint32_t score_with(const Query& query, const Candidate& c);

}  // namespace

std::uint32_t score_candidate(std::string_view query, const Candidate& c) {
  if (query.empty()) return 1;
  return score_with(Query(query), c);
}

namespace {

std::uint32_t score_with(const Query& q, const Candidate& c) {
  const std::string_view query = q.text;
  if (query.empty()) return 1;
  if (normalised(c.label) == q.exact) return 1000000;
  std::uint32_t best =
      std::max(command_score_of(query, q.count, c.label), command_score_of(query, q.count, c.id) * 9 / 10);

  std::string joined;
  for (std::size_t i = 0; i < c.keywords.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += c.keywords[i];
  }
  joined = unicode::lower(joined);
  if (!joined.empty() && all_prefixes(q.words, whitespace_words(joined))) best = std::max(best, 700u);

  if (help_matches(q.words, c.help)) best = std::max(best, 250u);
  return std::max(best, command_score_of(query, q.count, c.group) / 3);
}

}  // namespace

std::vector<std::size_t> rank(std::string_view query, std::span<const Candidate> candidates,
                              std::span<const std::string_view> recent) {
  const std::string q = unicode::lower(unicode::trim(query));
  struct Ranked {
    std::uint64_t total;
    std::size_t index;
  };
  std::vector<Ranked> ranked;
  const Query prepared(q);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Candidate& c = candidates[i];
    const std::uint32_t s = score_with(prepared, c);
    if (s == 0) continue;
    std::uint64_t r = 0;
    if (const auto it = std::ranges::find(recent, c.id); it != recent.end()) {
      r = 2000 - std::min<std::uint64_t>(static_cast<std::uint64_t>(it - recent.begin()), 2000);
    }
    ranked.push_back({s + (c.enabled ? 150u : 0u) + (q.empty() ? r : r / 20), i});
  }
  // Stable: equal totals and labels keep the given order.
  std::ranges::stable_sort(ranked, [&](const Ranked& a, const Ranked& b) {
    if (a.total != b.total) return a.total > b.total;
    return candidates[a.index].label < candidates[b.index].label;
  });
  std::vector<std::size_t> out;
  out.reserve(ranked.size());
  for (const Ranked& r : ranked) out.push_back(r.index);
  return out;
}

namespace detail {

std::vector<char32_t> closest_query(std::string_view typed) {
  return unicode::chars(unicode::lower(unicode::trim(typed)), 128);
}

}  // namespace detail

}  // namespace zorl::commands::search
