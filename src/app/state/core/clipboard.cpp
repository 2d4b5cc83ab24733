/*
 * Keeps one clip of copied objects per app and appends renumbered copies of it to a design.
 * copy_selected fills the clip through copy_of; paste works out an offset from the clip's paste
 * counts, lets paste_into do the mapping, then selects the result and raises a toast.
 * insert_design sends a loaded file down the same path by lending its objects to the held clip for
 * one paste. Ids and thread indices in a clip still belong to the source, so they mean nothing in
 * a target until paste_into has translated them.
 */
#include "app/state/core/clipboard.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "ops/offsets.hpp"
#include "project/project.hpp"

namespace tavelo::app {

namespace {
namespace clipboard_detail {

// Equal for pasting: the needle is the target's own business.
bool same_thread(const design::Thread& a, const design::Thread& b) {
  return a.name == b.name && a.rgb == b.rgb && a.code == b.code && a.brand == b.brand;
}

template <class Record>
bool wholly_inside(const Record& record, const std::unordered_set<ObjectId>& chosen) {
  // A record with no members passes, so copy_of takes an empty array or stage group along with any
  // selection.
  return std::ranges::all_of(record.members, [&](ObjectId m) { return chosen.contains(m); });
}

// Member ids renamed to the pasted objects' ids; members that were not pasted go.
std::vector<ObjectId> renamed(std::span<const ObjectId> members, const std::unordered_map<ObjectId, ObjectId>& ids) {
  std::vector<ObjectId> out;
  for (const ObjectId m : members) {
    if (const auto it = ids.find(m); it != ids.end()) out.push_back(it->second);
  }
  return out;
}

ObjectId draw_id(design::Design& design) {
  const ObjectId id = design.next_id;
  design.next_id = ObjectId{id.value + 1};
  return id;
}

// The last component of the path as text; empty when it has none.
std::string file_name_of(const std::filesystem::path& path) {
  // u8string gives UTF-8 on any platform; its char8_t units are copied over because a std::string
  // cannot be made from a std::u8string directly.
  const std::u8string name = path.filename().u8string();
  return std::string(name.begin(), name.end());
}

}  // namespace clipboard_detail
}  // namespace

namespace clipboard {

std::string count_label(std::size_t count) {
  return count == 1 ? std::string("1 object") : fmt::format("{} objects", count);
}

std::string description(std::span<const design::EmbObject> objects) {
  std::string names;
  for (std::size_t i = 0; i < objects.size() && i < 3; ++i) {
    if (i > 0) names += ", ";
    names += objects[i].name;
  }
  // The subtraction is unsigned and runs only above three, so it cannot wrap; four objects give "
  // and 1 more".
  const std::string more = objects.size() > 3 ? fmt::format(" and {} more", objects.size() - 3) : std::string();
  return fmt::format("Tavelo objects: {}{}", names, more);
}

tabs::Clip copy_of(const design::Design& design, std::span<const ObjectId> ids, std::uint64_t source, bool cut) {
  // The loop walks the design and only asks this set, so an id listed twice yields one object and
  // an id the design lacks yields none.
  const std::unordered_set<ObjectId> chosen(ids.begin(), ids.end());
  tabs::Clip clip;
  for (const design::EmbObject& o : design.objects) {
    if (chosen.contains(o.id)) clip.objects.push_back(o.clone());
  }
  // The list is kept whole so that the copied objects' thread indices still fit it; paste_into
  // later picks out the ones in use.
  clip.threads = design.threads;
  clip.text = description(clip.objects);
  for (const design::ArrayRec& a : design.arrays) {
    if (clipboard_detail::wholly_inside(a, chosen)) clip.arrays.push_back(a);
  }
  for (const design::StageGroup& g : design.stage_groups) {
    if (clipboard_detail::wholly_inside(g, chosen)) clip.groups.push_back(g);
  }
  clip.source = source;
  clip.cut = cut;
  return clip;
}

tabs::Clip clip_of_design(const design::Design& design) {
  tabs::Clip clip;
  clip.objects = design.objects;
  clip.threads = design.threads;
  clip.arrays = design.arrays;
  clip.groups = design.stage_groups;
  clip.cut = true;
  return clip;
}

Pasted paste_into(design::Design& target, const tabs::Clip& clip, double offset) {
  using clipboard_detail::draw_id;
  Pasted out;

  // Only the threads the pasted objects use come along, each at most once.
  const std::size_t threads_before = target.threads.size();
  // Clip index to target index. With four threads in the target, a clip thread 7 equal to target
  // thread 2 gives 7 -> 2, and an unmatched clip thread 9 is appended and gives 9 -> 4. A later
  // clip thread equal to 9 then finds the appended one.
  std::unordered_map<std::size_t, std::size_t> thread_map;
  const auto map_thread = [&](std::size_t index) {
    // An index beyond the clip's list gets no entry, and the missing entry is what triggers the
    // fallbacks for colour and blend below.
    if (thread_map.contains(index) || index >= clip.threads.size()) return;
    const design::Thread& wanted = clip.threads[index];
    const auto found = std::ranges::find_if(
        target.threads, [&](const design::Thread& t) { return clipboard_detail::same_thread(t, wanted); });
    if (found != target.threads.end()) {
      thread_map.emplace(index, static_cast<std::size_t>(found - target.threads.begin()));
    } else {
      target.threads.push_back(wanted);
      thread_map.emplace(index, target.threads.size() - 1);
    }
  };
  for (const design::EmbObject& o : clip.objects) {
    map_thread(o.color.value);
    if (o.params.blend) map_thread(o.params.blend->value);
  }
  out.threads_added = target.threads.size() - threads_before;

  // Objects, groups, arrays and stage groups all draw from the one counter, so nothing
  // pasted can take an id the target already uses.
  std::unordered_map<ObjectId, ObjectId> ids;
  // Old group number to new, filled when a group is first met so that its later objects join it.
  // With the counter at 10, two objects of one group take 10 and 12, and the group takes 11.
  std::unordered_map<std::uint64_t, std::uint64_t> groups;
  const std::size_t first = target.objects.size();
  for (const design::EmbObject& source : clip.objects) {
    design::EmbObject o = source.clone();
    o.id = draw_id(target);
    ids.insert_or_assign(source.id, o.id);
    if (o.group) {
      const auto known = groups.find(*o.group);
      if (known != groups.end()) {
        o.group = known->second;
      } else {
        const std::uint64_t fresh = draw_id(target).value;
        groups.emplace(*o.group, fresh);
        o.group = fresh;
      }
    }
    const auto colour = thread_map.find(o.color.value);
    o.color = ThreadIndex{colour != thread_map.end() ? colour->second : 0};
    if (o.params.blend) {
      const auto blend = thread_map.find(o.params.blend->value);
      if (blend != thread_map.end()) {
        o.params.blend = ThreadIndex{blend->second};
      } else {
        o.params.blend.reset();
      }
    }
    o.translate(offset, offset);
    out.ids.push_back(o.id);
    target.objects.push_back(std::move(o));
  }

  // A second pass, because a linked object can stand before its source in the clip and the id map
  // is complete only once every object is in. It starts at the first pasted object, so links the
  // target already had stay as they are. Nothing is appended here, which keeps the references into
  // the vector valid.
  for (std::size_t i = first; i < target.objects.size(); ++i) {
    design::EmbObject& o = target.objects[i];
    if (!o.link) continue;
    const auto source = ids.find(o.link->source);
    if (source != ids.end()) {
      o.link->source = source->second;
      // The index is looked up afresh: the key reads the pasted source's moved shape.
      if (const design::EmbObject* from = target.get(source->second)) {
        o.link_key = ops::link_key(*from, *o.link, o.shape);
      }
    } else {
      o.link.reset();
      o.link_key.reset();
      ++out.unlinked;
    }
  }

  for (const design::ArrayRec& a : clip.arrays) {
    design::ArrayRec copy = a;
    copy.id = draw_id(target);
    copy.members = clipboard_detail::renamed(a.members, ids);
    target.arrays.push_back(std::move(copy));
  }
  for (const design::StageGroup& g : clip.groups) {
    design::StageGroup copy = g;
    copy.id = draw_id(target);
    copy.members = clipboard_detail::renamed(g.members, ids);
    target.stage_groups.push_back(std::move(copy));
  }
  target.tidy_records();
  return out;
}

// Three objects, two new threads and one lost link give "Pasted 3 objects, adding 2 threads"
// followed by the singular note.
std::string pasted_words(const Pasted& pasted) {
  const std::string label = count_label(pasted.ids.size());
  std::string note;
  if (pasted.unlinked == 1) {
    note = ". The pasted offset isn't linked any more: its source wasn't copied";
  } else if (pasted.unlinked > 1) {
    note = fmt::format(". {} pasted offsets aren't linked any more: their sources weren't copied", pasted.unlinked);
  }
  if (pasted.threads_added == 0) return fmt::format("Pasted {}{}", label, note);
  if (pasted.threads_added == 1) return fmt::format("Pasted {}, adding its thread{}", label, note);
  return fmt::format("Pasted {}, adding {} threads{}", label, pasted.threads_added, note);
}

}  // namespace clipboard

std::optional<tabs::Clip>& held_clip(App& app) { return app.slots.get<std::optional<tabs::Clip>>(); }
const std::optional<tabs::Clip>& held_clip(const App& app) { return app.slots.get<std::optional<tabs::Clip>>(); }

void copy_selected(App& app, Host& window, bool cut) {
  if (app.front.selection.empty()) return;
  tabs::Clip made = clipboard::copy_of(app.front.design, app.front.selection, app.front.id, cut);
  // A selection naming only objects that are gone copies nothing, and says so as little
  // as an empty one.
  if (made.objects.empty()) return;
  // The text and the count are read before the move below empties the local clip. The new clip has
  // no paste counts, so offsets start over after each copy.
  window.copy_text(made.text);
  const std::string label = clipboard::count_label(made.objects.size());
  held_clip(app) = std::move(made);
  if (!cut) {
    app.toast(fmt::format("Copied {}", label));
    return;
  }
  // The selection is emptied as it is read, so it keeps no id of an object removed below.
  const std::vector<ObjectId> gone = std::exchange(app.front.selection, {});
  const std::unordered_set<ObjectId> doomed(gone.begin(), gone.end());
  std::erase_if(app.front.design.objects, [&](const design::EmbObject& o) { return doomed.contains(o.id); });
  app.front.design.tidy_records();
  app.mark_changed();
  app.toast(fmt::format("Cut {}", label));
}

void paste(App& app) {
  if (!held_clip(app)) return;
  // The lookup creates a zero count at the first paste into this document; n keeps the value from
  // before the increment.
  std::uint32_t& count = held_clip(app)->pastes[app.front.id];
  const std::uint32_t n = count;
  if (count < std::numeric_limits<std::uint32_t>::max()) ++count;
  const std::uint32_t same_place = held_clip(app)->source == app.front.id && !held_clip(app)->cut ? 1u : 0u;
  // A copy pasted into its own document lands at 5, 10, 15 mm, so that it never covers the
  // original. After a cut, or in another document, the steps are 0, 5, 10.
  const double offset = 5.0 * static_cast<double>(same_place + n);

  // What came before the paste is its own undo step.
  app.front.history.commit(app.front.design);
  const clipboard::Pasted pasted = clipboard::paste_into(app.front.design, *held_clip(app), offset);

  app.front.selection = pasted.ids;
  app.front.reveal_selection = true;
  app.mark_changed();
  app.front.history.commit(app.front.design);
  app.toast(clipboard::pasted_words(pasted));
}

void insert_design(App& app, const std::filesystem::path& path) {
  auto loaded = project::load(path);
  if (!loaded) {
    app.toast_err(fmt::format("Couldn't insert {}: {}", path.string(), loaded.error().message));
    return;
  }
  if (loaded->design.objects.empty()) {
    app.toast_err(fmt::format("{} has nothing in it to insert", path.string()));
    return;
  }
  const std::size_t count = loaded->design.objects.size();
  std::optional<tabs::Clip> kept = std::exchange(held_clip(app), clipboard::clip_of_design(loaded->design));
  paste(app);
  held_clip(app) = std::move(kept);
  if (app.toasts.empty()) return;
  std::string& text = app.toasts.back().text;
  // Depends on pasted_words starting with "Pasted", six letters long: "Pasted 2 objects" becomes
  // "Inserted 2 objects".
  if (const auto at = text.find("Pasted"); at != std::string::npos) text.replace(at, 6, "Inserted");
  text += fmt::format(" from {}, where they were on its hoop ({} in all)", clipboard_detail::file_name_of(path), count);
}

}  // namespace tavelo::app
