// The window's object clipboard: what a copy keeps so the objects still mean the same
// in another design (the source's threads, the arrays and stage groups wholly inside
// the copy), and the paste that maps those numbers onto the target design.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/ids.hpp"
#include "design/design.hpp"

namespace tavelo::app {

namespace tabs {

// The object clipboard of one window. Objects keep the ids, groups, links and thread
// indices they had in the source design; the paste renumbers them.
struct Clip {
  std::vector<design::EmbObject> objects;  // in the source's design order
  std::vector<design::Thread> threads;     // the source's whole thread list
  std::map<std::uint64_t, std::uint32_t> pastes;  // document id -> times pasted there
  std::string text;                        // what went onto the system clipboard
  std::vector<design::ArrayRec> arrays;    // arrays whose every member was copied
  std::vector<design::StageGroup> groups;  // stage groups whose every member was copied
  // The document copied from; the largest value matches no document.
  std::uint64_t source = std::numeric_limits<std::uint64_t>::max();
  bool cut = false;
};

}  // namespace tabs

namespace clipboard {

// "1 object", else "{n} objects".
std::string count_label(std::size_t count);
// "Tavelo objects: A, B, C and 2 more": the first three names, then how many beyond.
std::string description(std::span<const design::EmbObject> objects);

// The clip of a copy: the objects of `design` named in `ids`, in design order, the
// whole thread list, and the arrays and stage groups whose every member is in `ids`.
tabs::Clip copy_of(const design::Design& design, std::span<const ObjectId> ids, std::uint64_t source, bool cut);
// A clip of every object of a loaded design, pasted where the objects were: no text, no
// source document, marked as cut so the first paste has no offset.
tabs::Clip clip_of_design(const design::Design& design);

// What a paste did to the target design.
struct Pasted {
  std::vector<ObjectId> ids;      // the pasted objects' new ids, in paste order
  std::size_t threads_added = 0;  // threads appended to the target
  std::size_t unlinked = 0;       // offsets whose source did not come along
  friend bool operator==(const Pasted&, const Pasted&) = default;
};
// Appends the clip's objects to `target` moved by (offset, offset) mm: threads mapped
// onto equal ones (name, colour, code, brand) or appended, fresh ids for objects,
// groups, arrays and stage groups from the target's counter, offset links kept only
// where their source came along. Thread indices the clip does not hold become 0 and
// blends on them are dropped.
Pasted paste_into(design::Design& target, const tabs::Clip& clip, double offset);
// The toast of a paste: "Pasted 2 objects, adding its thread" and the note on offsets
// that lost their link.
std::string pasted_words(const Pasted& pasted);

}  // namespace clipboard

class App;
class Host;

// The window's clip, kept in its slots: absent until the first copy.
std::optional<tabs::Clip>& held_clip(App& app);
const std::optional<tabs::Clip>& held_clip(const App& app);
// Copies the front document's selected objects into the clip and puts their
// description on the system clipboard; `cut` also removes them.
void copy_selected(App& app, Host& window, bool cut);
// Pastes the clip into the front document, 5 mm further at each paste of a copy into
// its own design, and selects what was pasted.
void paste(App& app);
// Pastes every object of a design file where it was on that file's hoop; the clip is
// left as it was.
void insert_design(App& app, const std::filesystem::path& path);

}  // namespace tavelo::app
