// The open documents: the tab order, the front document and how it changes, and the
// names a document shows.
#include "app/state/documents/tabs.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "app/state/core/app.hpp"
#include "app/state/auto/auto_state.hpp"
#include "app/state/auto/clickstitch.hpp"
#include "app/state/documents/artwork.hpp"
#include "app/state/documents/background.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "diagnostics/diagnostics.hpp"
#include "ops/snapping.hpp"
#include "project/project.hpp"
#include "zorl/core/utf8.hpp"

namespace tavelo::app {

namespace tabs {

std::optional<Slot> slot_of(std::size_t position, std::size_t others, std::size_t front_index) {
  if (position > others) return std::nullopt;
  if (position == front_index) return Slot{true, 0};
  return Slot{false, position < front_index ? position : position - 1};
}

std::optional<Switch> switch_plan(std::size_t position, std::size_t others, std::size_t front_index) {
  if (position > others || position == front_index) return std::nullopt;
  if (position < front_index) return Switch{position, front_index - 1, position};
  return Switch{position - 1, front_index, position};
}

std::optional<Remove> remove_plan(std::size_t position, std::size_t others, std::size_t front_index) {
  if (position > others) return std::nullopt;
  if (position == front_index) {
    // The neighbour on the right takes the front; at the right end the one on the left.
    if (front_index < others) return Remove{true, front_index, front_index};
    if (others > 0) return Remove{true, front_index - 1, front_index - 1};
    return Remove{true, std::nullopt, 0};
  }
  if (position < front_index) return Remove{false, position, front_index - 1};
  return Remove{false, position - 1, front_index};
}

std::optional<Move> move_plan(std::size_t from, std::size_t to, std::size_t others, std::size_t front_index) {
  if (from == to || from > others || to > others) return std::nullopt;
  if (from == front_index) return Move{true, 0, 0, to};
  const std::size_t take = from < front_index ? from : from - 1;
  std::size_t front = front_index;
  if (from < front_index && front_index <= to) {
    --front;
  } else if (to <= front_index && front_index < from) {
    ++front;
  }
  const std::size_t insert = front < to ? to - 1 : to;
  return Move{false, take, insert, front};
}

}  // namespace tabs

namespace {
namespace tabs_detail {

std::filesystem::path canonical_or_given(const std::filesystem::path& path) {
  std::error_code error;
  auto made = std::filesystem::canonical(path, error);
  return error ? path : made;
}

constexpr std::string_view design_ending = ".tavel";

}  // namespace tabs_detail
}  // namespace

// ---- names ----

Doc::Doc() = default;
Doc::Doc(Doc&&) = default;
Doc& Doc::operator=(Doc&&) noexcept = default;
Doc::~Doc() = default;

Doc Doc::blank(Design design, std::uint64_t id) {
  Doc doc;
  doc.id = id;
  doc.design = std::move(design);
  doc.history = history::History(doc.design);
  doc.mark_saved();
  return doc;
}

void Doc::mark_saved() {
  edited = false;
  saved_revision = history.changed ? std::nullopt : std::optional<std::uint64_t>(history.revision());
}

void Doc::mark_unsaved() {
  edited = true;
  saved_revision.reset();
}

bool Doc::at_saved_state() const { return !history.changed && saved_revision == history.revision(); }

std::string Doc::file_name() const {
  if (!path) return design.name + std::string(tabs_detail::design_ending);
  return zorl::core::utf8::lossy(path->filename().string());
}

std::string Doc::tab_name() const {
  std::string name = file_name();
  if (name.ends_with(tabs_detail::design_ending)) name.resize(name.size() - tabs_detail::design_ending.size());
  return name;
}

std::string Doc::recovery_tag(std::string_view session) const {
  std::string number = std::to_string(id);
  if (number.size() < 4) number.insert(0, 4 - number.size(), '0');
  return std::string(session) + "-" + number;
}

std::string App::document_title() const { return front.file_name() + (front.edited ? " (edited)" : ""); }

std::string untitled_name(const App& app) {
  std::vector<std::string> taken;
  taken.push_back(app.front.file_name());
  for (const Doc& doc : app.others) taken.push_back(doc.file_name());
  const auto free = [&](const std::string& candidate) {
    const std::string file = candidate + std::string(tabs_detail::design_ending);
    return std::find(taken.begin(), taken.end(), file) == taken.end();
  };
  if (free("Untitled")) return "Untitled";
  for (std::size_t n = 2;; ++n) {
    std::string candidate = "Untitled " + std::to_string(n);
    if (free(candidate)) return candidate;
  }
}

// ---- finding documents ----

const Doc* App::doc_at(std::size_t position) const {
  const auto slot = tabs::slot_of(position, others.size(), front_index);
  if (!slot) return nullptr;
  return slot->front ? &front : &others[slot->index];
}

Doc* App::doc_at(std::size_t position) { return const_cast<Doc*>(std::as_const(*this).doc_at(position)); }

std::optional<std::size_t> App::position_of(std::uint64_t id) const {
  for (std::size_t p = 0; p < tab_count(); ++p) {
    if (doc_at(p)->id == id) return p;
  }
  return std::nullopt;
}

std::optional<std::size_t> tab_with_file(const App& app, const std::filesystem::path& path) {
  const auto wanted = tabs_detail::canonical_or_given(path);
  for (std::size_t p = 0; p < app.tab_count(); ++p) {
    const Doc* doc = app.doc_at(p);
    if (!doc->path) continue;
    if (tabs_detail::canonical_or_given(*doc->path) == wanted) return p;
  }
  return std::nullopt;
}

bool front_untouched(const App& app) {
  // The redo stack is not looked at: a document undone back to the start counts as new.
  return !app.front.path && !app.front.edited && app.front.design.objects.empty() && !app.front.design.backdrop &&
         !app.front.history.changed && app.front.history.undo_depth() == 0 && !app.front.job;
}

Doc App::blank_doc(Design design) { return Doc::blank(std::move(design), next_doc_id++); }

// ---- focus ----

void App::settle_front(Host& window) {
  if (window.focused()) window.clear_focus();
}

// ---- changing the front document ----

void leave_front(App& app, Host& window) {
  finish_direction_drag(app);
  app.front.drag.reset();
  app.front.draft.clear();
  app.front.guide_for.reset();
  app.front.primary_point.reset();
  app.front.nudge.reset();
  app.front.hovered().reset();
  // Ids name objects of one document only: a Shift- or Alt-click in the next one must not
  // reach an object of this one that happens to share an id.
  app.last_made.clear();
  app.last_thread.reset();
  app.front.sewout.playing = false;
  // The auto-digitize sheet's pictures go under names every document shares: the next
  // front document's would replace them, so they are freed here and drawn again when
  // this one comes back.
  app.front.auto_state().free_textures(window);
  // Pending changes become one undo step before the document leaves the front.
  app.front.history.commit(app.front.design);
  app.settle_front(window);
}

void after_front_change(App& app) {
  app.canvas_hint.reset();
  if ((app.tool == Tool::Points || app.tool == Tool::Stitches) && app.front.selection.size() > 1)
    app.front.selection.resize(1);
}

void App::push_tab(Doc doc, Host& window) {
  leave_front(*this, window);
  Doc old = std::exchange(front, std::move(doc));
  others.insert(others.begin() + static_cast<std::ptrdiff_t>(front_index), std::move(old));
  front_index = others.size();
  after_front_change(*this);
}

void switch_tab(App& app, std::size_t position, Host& window) {
  const auto plan = tabs::switch_plan(position, app.others.size(), app.front_index);
  if (!plan) return;
  leave_front(app, window);
  Doc next = std::move(app.others[plan->take]);
  app.others.erase(app.others.begin() + static_cast<std::ptrdiff_t>(plan->take));
  Doc old = std::exchange(app.front, std::move(next));
  app.others.insert(app.others.begin() + static_cast<std::ptrdiff_t>(plan->insert), std::move(old));
  app.front_index = plan->front_index;
  after_front_change(app);
}

void App::remove_tab(std::size_t position, Host& window) {
  const auto plan = tabs::remove_plan(position, others.size(), front_index);
  if (!plan) return;
  Doc removed;
  if (plan->front) {
    leave_front(*this, window);
    Doc next;
    if (plan->take) {
      next = std::move(others[*plan->take]);
      others.erase(others.begin() + static_cast<std::ptrdiff_t>(*plan->take));
    } else {
      next = blank_doc(Design::make_default());
    }
    removed = std::exchange(front, std::move(next));
    front_index = plan->front_index;
    after_front_change(*this);
  } else {
    removed = std::move(others[*plan->take]);
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(*plan->take));
    front_index = plan->front_index;
  }
  if (removed.job) removed.job->cancel->store(true, std::memory_order_relaxed);
  // A half-opened design or a plan still being made is of no more use to anyone.
  if (removed.opening) removed.opening->cancel->store(true, std::memory_order_relaxed);
  if (removed.background_plan) {
    removed.background_plan->cancel->store(true, std::memory_order_relaxed);
    const std::lock_guard hold(removed.background_plan->lock);
    if (!removed.background_plan->done) closed_plans.push_back(removed.background_plan);
  }
  if (data_dir) project::clear_recovery(*data_dir, removed.recovery_tag(session_id));
  if (removed.artwork_texture) window.free_texture(*removed.artwork_texture);
  removed.auto_state().free_textures(window);
  window.forget_document(removed.id);
}

bool closed_work_ended(App& app) {
  const std::size_t before = app.closed_plans.size();
  std::erase_if(app.closed_plans, [](const std::shared_ptr<BackgroundPlan>& plan) {
    const std::lock_guard hold(plan->lock);
    return plan->done;
  });
  return app.closed_plans.size() != before;
}

void move_tab(App& app, std::size_t from, std::size_t to) {
  const auto plan = tabs::move_plan(from, to, app.others.size(), app.front_index);
  if (!plan) return;
  if (!plan->front) {
    Doc moved = std::move(app.others[plan->take]);
    app.others.erase(app.others.begin() + static_cast<std::ptrdiff_t>(plan->take));
    app.others.insert(app.others.begin() + static_cast<std::ptrdiff_t>(plan->insert), std::move(moved));
  }
  app.front_index = plan->front_index;
}

void close_tab(App& app, std::size_t position, Host& window) {
  const Doc* doc = app.doc_at(position);
  if (doc == nullptr) return;
  // A changed but empty design closes without a question.
  if (!doc->edited || doc->design.objects.empty()) {
    app.remove_tab(position, window);
    return;
  }
  const std::uint64_t id = doc->id;
  switch_tab(app, position, window);
  app.pending_close = Closing{Closing::CloseTab{id}};
  app.open_sheet(SheetKind::ConfirmDiscard);
}

// ---- new and loaded designs ----

void new_design(App& app, Host& window) {
  Design design = Design::make_default();
  design.name = untitled_name(app);
  app.push_tab(app.blank_doc(std::move(design)), window);
}

void set_design(App& app, Design design, Host& window) {
  // A design put in a tab still opening its file wins: the file's would land over it.
  if (app.front.opening) {
    app.front.opening->cancel->store(true, std::memory_order_relaxed);
    app.front.opening.reset();
  }
  // So does it over a picture still being read for the design it replaces.
  cancel_artwork(app);
  app.front.design = std::move(design);
  app.front.design.invalidate_all();
  app.front.history = history::History(app.front.design);
  app.front.selection.clear();
  app.front.draft.clear();
  app.front.replan = true;
  app.front.fit_view = true;
  if (app.front.artwork_texture) {
    window.free_texture(*app.front.artwork_texture);
    app.front.artwork_texture.reset();
  }
  app.front.artwork.reset();
  app.front.new_color = ThreadIndex{0};
  app.front.mark_saved();
  // The picture comes back from where the design says it lies, at the stored placement;
  // a picture that cannot be read is said by a toast, and the design opens anyway.
  if (app.front.design.backdrop && !app.front.design.backdrop->path.empty()) {
    (void)app.load_backdrop(std::filesystem::path(app.front.design.backdrop->path), window, false);
  }
}

void App::show_in_tab(Design design, std::optional<std::filesystem::path> path, Host& window) {
  if (!front_untouched(*this)) push_tab(blank_doc(Design::make_default()), window);
  set_design(*this, std::move(design), window);
  front.path = std::move(path);
}

}  // namespace tavelo::app
