/*
 * Copies, regroups and unlinks objects while keeping ids, names, groups and links consistent.
 * Duplication runs in stages that depend on each other: clone everything and record old id to new
 * id, then redirect the links through that map and move the copies, then compute link keys from
 * the moved shapes, and last insert the copies and map the arrays and stage groups. Gathering and
 * detaching also work on positions, so their removals come before their insertions.
 */
#include "ops/duplicate.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "ops/offsets.hpp"
#include "ops/ring_nodes.hpp"
#include "ops/units.hpp"

namespace tavelo::ops {

using design::EmbObject;

namespace {

// Unicode White_Space, which is all that trimming a name needs.
bool white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The text without trailing white space; bytes that are not UTF-8 are kept.
std::string_view trim_end(std::string_view s) {
  while (!s.empty()) {
    // Steps back over at most three continuation bytes to the start of the last character. For a
    // name ending in C2 A0, start lands on C2, len is 2, and the bytes decode to 0xA0, a no-break
    // space, which is cut as a whole.
    std::size_t start = s.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && s.size() - start < 4) --start;
    const auto b = static_cast<unsigned char>(s[start]);
    char32_t c = 0;
    const std::size_t len = s.size() - start;
    if (len == 1 && b < 0x80) {
      c = b;
    } else if (len == 2 && (b & 0xE0) == 0xC0) {
      c = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(s[start + 1]) & 0x3Fu);
    } else if (len == 3 && (b & 0xF0) == 0xE0) {
      c = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[start + 1]) & 0x3Fu) << 6) |
          (static_cast<unsigned char>(s[start + 2]) & 0x3Fu);
    } else {
      break;  // four-byte letters and broken bytes are never white space
    }
    if (!white_space(c)) break;
    s.remove_suffix(len);
  }
  return s;
}

// The value of an optional "+" and then only digits, when it fits 64 bits.
std::optional<std::uint64_t> read_u64(std::string_view rest) {
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  if (rest.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (const char ch : rest) {
    if (ch < '0' || ch > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(ch - '0');
    // Tests before multiplying, so v cannot wrap: with v at 1844674407370955161 a further digit 5
    // still fits, while 6 is refused.
    if (v > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
  }
  return v;
}

// Adds one to a decimal number written in digits, exact at any length.
void increment(std::string& digits) {
  // Trailing nines turn to zeros and the carry goes to the digit before them: "199" becomes "200".
  // If every digit was a nine, i reaches 0 and a new leading 1 is added: "99" becomes "100".
  std::size_t i = digits.size();
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i == 0) {
    digits.insert(digits.begin(), '1');
  } else {
    ++digits[i - 1];
  }
}

}  // namespace

std::string copy_name(std::string_view name, std::span<const std::string> in_use) {
  std::string_view base = trim_end(name);
  constexpr std::string_view suffix = " copy";
  // Repeated suffixes go one by one, so "Fill 3 copy copy" is reduced to "Fill 3" before the
  // number is looked at.
  while (base.size() > 4 && base.ends_with(suffix)) {
    base.remove_suffix(suffix.size());
    base = trim_end(base);
  }
  // Only one trailing number is taken off: "Row 2 3" gives "Row 2". A name that is just a number
  // has no space before it and stays whole.
  if (const std::size_t space = base.rfind(' ');
      space != std::string_view::npos && space != 0 && space + 1 < base.size() &&
      std::ranges::all_of(base.substr(space + 1), [](char c) { return c >= '0' && c <= '9'; })) {
    base = base.substr(0, space);
  }

  std::optional<std::uint64_t> largest;
  for (const std::string& used : in_use) {
    std::optional<std::uint64_t> count;
    // The bare name counts as number 1, so "Fill" alone leads to "Fill 2", and "Fill" with "Fill
    // 7" leads to "Fill 8". Gaps are not filled.
    if (used == base) {
      count = 1;
    } else if (used.size() > base.size() + 1 && used.starts_with(base) && used[base.size()] == ' ') {
      count = read_u64(std::string_view(used).substr(base.size() + 1));
    }
    if (count && (!largest || *count > *largest)) largest = count;
  }
  // n = largest + 1, at least 2, in decimal so the largest 64-bit count does not wrap.
  std::string n = !largest || *largest < 1 ? std::string("2") : fmt::format("{}", *largest);
  // When there is no count, or the highest is 0, n already holds the starting "2" and must not be
  // stepped.
  if (largest && *largest >= 1) increment(n);
  std::string out = fmt::format("{} {}", base, n);
  // Counts past 64 bits do not count, so a name made past the largest count can already be
  // in use; step on until the name is free.
  if (std::ranges::find(in_use, out) != in_use.end()) {
    const std::unordered_set<std::string_view> used(in_use.begin(), in_use.end());
    while (used.contains(out)) {
      increment(n);
      out = fmt::format("{} {}", base, n);
    }
  }
  return out;
}

Duplicated duplicate(design::Design& design, std::span<const ObjectId> ids, double dx, double dy) {
  const std::vector<std::size_t> picked = ordered(design, ids);
  if (picked.empty()) return {};

  std::vector<std::string> names;
  names.reserve(design.objects.size() + picked.size());
  for (const EmbObject& o : design.objects) names.push_back(o.name);

  std::map<std::uint64_t, ObjectId> copy_of;       // old id -> new id
  std::map<std::uint64_t, std::uint64_t> groups;  // old group -> new group
  std::vector<EmbObject> copies;
  copies.reserve(picked.size());
  for (const std::size_t i : picked) {
    EmbObject o = design.objects[i].clone();
    o.id = detail::take_id(design);
    copy_of.try_emplace(design.objects[i].id.value, o.id);
    o.name = copy_name(design.objects[i].name, names);
    // Later copies in the same call have to see this name: copying "Fill" and "Fill 2" together
    // gives "Fill 3" and then "Fill 4".
    names.push_back(o.name);
    if (o.group) {
      // The first copy from a group draws the new group number and later ones reuse it, so copies
      // stay together without joining the originals.
      auto [it, fresh] = groups.try_emplace(*o.group, 0);
      if (fresh) it->second = detail::take_id(design).value;
      o.group = it->second;
    }
    copies.push_back(std::move(o));
  }

  Duplicated out;
  // Links are redirected only after all copies exist, because a source may come later in sewing
  // order than the object that follows it.
  for (EmbObject& o : copies) {
    if (o.link) {
      if (auto it = copy_of.find(o.link->source.value); it != copy_of.end()) {
        o.link->source = it->second;
      } else {
        o.link.reset();
        o.link_key.reset();
        ++out.unlinked;
      }
    }
    o.translate(dx, dy);
  }
  // Keys from the moved copies, so a copy and its source's copy agree from the start.
  for (EmbObject& o : copies) {
    if (!o.link) continue;
    const auto source = std::ranges::find(copies, o.link->source, &EmbObject::id);
    if (source != copies.end()) o.link_key = link_key(*source, *o.link, o.shape);
  }

  // The ids are read before the insertion below moves the copies away.
  for (const EmbObject& o : copies) out.ids.push_back(o.id);
  design.objects.insert(design.objects.begin() + static_cast<std::ptrdiff_t>(picked.back() + 1),
                        std::make_move_iterator(copies.begin()), std::make_move_iterator(copies.end()));

  const auto all_copied = [&](const std::vector<ObjectId>& members) {
    return std::ranges::all_of(members, [&](ObjectId m) { return copy_of.contains(m.value); });
  };
  const auto mapped = [&](std::vector<ObjectId> members) {
    // at() throws for an id that was not copied, so this may run only on member lists that passed
    // all_copied.
    for (ObjectId& m : members) m = copy_of.at(m.value);
    return members;
  };
  // The size is taken before the loop so that appended records are not visited in turn. Each
  // record is copied by value first, since push_back may move the vector's storage.
  for (std::size_t a = 0, before = design.arrays.size(); a < before; ++a) {
    if (!all_copied(design.arrays[a].members)) continue;
    design::ArrayRec rec = design.arrays[a];
    rec.id = detail::take_id(design);
    rec.members = mapped(std::move(rec.members));
    design.arrays.push_back(std::move(rec));
  }
  for (std::size_t g = 0, before = design.stage_groups.size(); g < before; ++g) {
    if (!all_copied(design.stage_groups[g].members)) continue;
    design::StageGroup rec = design.stage_groups[g];
    rec.id = detail::take_id(design);
    rec.members = mapped(std::move(rec.members));
    design.stage_groups.push_back(std::move(rec));
  }
  return out;
}

void gather(design::Design& design, std::span<const ObjectId> ids) {
  const std::vector<std::size_t> picked = ordered(design, ids);
  if (picked.empty()) return;
  std::vector<EmbObject> run;
  run.reserve(picked.size());
  for (const std::size_t i : picked) run.push_back(std::move(design.objects[i]));
  // The moved-from objects are still in their slots, so the positions stay valid up to this
  // removal. Nothing before picked.front() is taken out, which keeps that position right for the
  // insertion.
  detail::remove_at(design, picked);
  design.objects.insert(design.objects.begin() + static_cast<std::ptrdiff_t>(picked.front()),
                        std::make_move_iterator(run.begin()), std::make_move_iterator(run.end()));
}

Result<std::vector<ObjectId>> detach(design::Design& design, ObjectId id) {
  const auto at = design.index_of(id);
  if (!at) return fail_with("Nothing selected.");
  EmbObject& object = design.objects[*at];
  if (!object.link) return fail_with("This isn't a linked offset.");
  object.link.reset();
  object.link_key.reset();
  object.invalidate();

  const auto* area = std::get_if<design::Area>(&object.shape);
  // An area without rings stays as the one object rather than vanishing.
  if (area == nullptr || !detail::line_style(object.style) || area->rings.empty()) return std::vector<ObjectId>{id};

  EmbObject removed = std::move(object);
  design.objects.erase(design.objects.begin() + static_cast<std::ptrdiff_t>(*at));
  const ops::NodeRings rings = std::get<design::Area>(removed.shape).rings;
  std::vector<ObjectId> out;
  for (std::size_t k = 0; k < rings.size(); ++k) {
    EmbObject o = removed.clone();
    o.shape = design::Path{rings[k], true};
    // The first ring keeps the original id and name, so anything that refers to the object by id
    // still finds it. Three rings of "Leaf" become "Leaf", "Leaf 2" and "Leaf 3".
    if (k > 0) {
      o.id = detail::take_id(design);
      o.name = fmt::format("{} {}", removed.name, k + 1);
    }
    o.invalidate();
    out.push_back(o.id);
    design.objects.insert(design.objects.begin() + static_cast<std::ptrdiff_t>(*at + k), std::move(o));
  }
  return out;
}

}  // namespace tavelo::ops
