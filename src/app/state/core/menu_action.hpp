// The one-thing-each actions that most command rows carry: a tag and at most a byte or
// a 64-bit number, copied into the row's run closure and performed by `exec`. Plain
// data, compared by value; nothing stores the tags, so their numbers may change.
#pragma once

#include <cstdint>

#include "production/library.hpp"

// The edges and targets of alignment, as the object operations number them.
namespace tavelo::ops {
enum class AlignTo : std::uint8_t;
enum class AlignTarget : std::uint8_t;
}  // namespace tavelo::ops

namespace tavelo::app {

namespace menu {
// The view flags a "view.show." row (and "view.snap", item 10) flips.
enum class Show : std::uint8_t {
  Stitches = 0,
  ThreadShading = 1,
  SewingStages = 2,
  Penetrations = 3,
  Jumps = 4,
  Commands = 5,
  Density = 6,
  Outlines = 7,
  Grid = 8,
  Rulers = 9,
  Snapping = 10,
  Curvature = 11,
  Artwork = 12,
  WoodenHoop = 13,
  FloatingBar = 14,
  Guides = 15,
  Distances = 16,
  Angles = 17,
};
// The snap targets a "view.snap_to." row switches on or off.
enum class SnapTo : std::uint8_t { Grid = 0, Points = 1, Objects = 2, Hoop = 3, Guides = 4, Art = 5 };
}  // namespace menu

// What "Object ▸ Role" makes of the selection: the first two are the design's role
// kinds; `Sewn` means no role, an ordinary object.
enum class RoleChoice : std::uint8_t { CutLine = 0, Reference = 1, Sewn = 2 };

// How "Object ▸ Combine" joins shapes.
enum class CombineOp : std::uint8_t { Union = 0, Subtract = 1, Intersect = 2, Exclude = 3 };

// The "object.convert" targets, numbered as `App::convert` takes them (3 is unused).
enum class ConvertKind : std::uint8_t {
  RunOutlines = 0,
  SatinBorders = 1,
  Area = 2,
  Column = 4,
  Letters = 5,
  Stitches = 6,
};

struct MenuAction {
  enum class Tag : std::uint8_t {
    // File
    NewDesign,
    OpenDialog,
    OpenRecent,
    ClearRecent,
    Samples,
    CloseDesign,
    NextDesign,
    PreviousDesign,
    MoveTabLeft,
    MoveTabRight,
    ShowDesign,
    Save,
    SaveAs,
    ImportArtwork,
    ImportStitches,
    InsertDesign,
    ExportSheet,
    PrintWorksheet,
    ExportCutLines,
    ExportPreview,
    Quit,
    // Edit
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    Duplicate,
    Delete,
    SelectAll,
    Group,
    Ungroup,
    // Arrange
    Align,
    SetAlignTarget,
    KeyObject,
    SpaceAcross,
    SpaceDown,
    EqualGaps,
    SpaceByGap,
    MoveBy,
    // Object
    SetRole,
    ArraySheet,
    EditOriginal,
    DetachCopies,
    SkipCopy,
    StageTogether,
    Unstage,
    HoldReferences,
    Combine,
    CombineWithHoles,
    BreakApart,
    RemoveOverlaps,
    Offset,
    Simplify,
    UpgradeCurves,
    Split,
    Join,
    ClosePath,
    Harmonize,
    Reverse,
    Convert,
    Branch,
    StopBranching,
    NewPatch,
    // Design
    CentreDesign,
    OptimizeOrder,
    CheckDesign,
    ThreadsSheet,
    PersonalizeSheet,
    LibrarySheet,
    Regenerate,
    // View
    FitHoop,
    FitDesign,
    FitSelection,
    PreviousView,
    ToggleShow,
    ToggleSnapTo,
    AddGuide,
    LockGuides,
    ClearGuides,
    ResetPanels,
    Larger,
    Smaller,
    ActualSize,
    SetAppearance,
    // Help and application
    SetupGuide,
    Tutorials,
    Limits,
    CheckUpdates,
    SupportFile,
    Preferences,
    AppearancePage,
    // Settings and satins
    CopySettings,
    PasteSettings,
    TakeSettings,
    SatinTwoEdges,
    SatinCentreLine,
    SatinFromShape,
    ContinueDrawing,
  };

  Tag tag = Tag::NewDesign;
  std::uint8_t arg = 0;     // the enum payload; 0 for the other variants
  std::uint64_t value = 0;  // the number payload; 0 for the other variants

  constexpr MenuAction() = default;
  constexpr MenuAction(Tag t) : tag(t) {}  // NOLINT: a bare tag is an action

  static constexpr MenuAction open_recent(std::uint64_t index) { return number(Tag::OpenRecent, index); }
  static constexpr MenuAction show_design(std::uint64_t index) { return number(Tag::ShowDesign, index); }
  static constexpr MenuAction key_object(std::uint64_t id) { return number(Tag::KeyObject, id); }
  static constexpr MenuAction align(ops::AlignTo to) { return byte(Tag::Align, static_cast<std::uint8_t>(to)); }
  static constexpr MenuAction align_target(ops::AlignTarget target) {
    return byte(Tag::SetAlignTarget, static_cast<std::uint8_t>(target));
  }
  static constexpr MenuAction equal_gaps(bool across) {
    return byte(Tag::EqualGaps, static_cast<std::uint8_t>(across ? 1 : 0));
  }
  static constexpr MenuAction role(RoleChoice choice) { return byte(Tag::SetRole, static_cast<std::uint8_t>(choice)); }
  static constexpr MenuAction combine(CombineOp op) { return byte(Tag::Combine, static_cast<std::uint8_t>(op)); }
  static constexpr MenuAction convert(ConvertKind kind) { return byte(Tag::Convert, static_cast<std::uint8_t>(kind)); }
  static constexpr MenuAction show(menu::Show item) { return byte(Tag::ToggleShow, static_cast<std::uint8_t>(item)); }
  static constexpr MenuAction snap_to(menu::SnapTo target) {
    return byte(Tag::ToggleSnapTo, static_cast<std::uint8_t>(target));
  }
  static constexpr MenuAction appearance(production::Appearance mode) {
    return byte(Tag::SetAppearance, static_cast<std::uint8_t>(mode));
  }

  friend constexpr bool operator==(const MenuAction&, const MenuAction&) = default;

 private:
  // A plain function rather than a template over the enums: clang cannot evaluate a
  // member template instantiated inside its own class in a constant expression.
  static constexpr MenuAction byte(Tag t, std::uint8_t v) {
    MenuAction a(t);
    a.arg = v;
    return a;
  }
  static constexpr MenuAction number(Tag t, std::uint64_t v) {
    MenuAction a(t);
    a.value = v;
    return a;
  }
};

// Copied into every closure of the table: it must stay two words.
static_assert(sizeof(MenuAction) <= 16);

}  // namespace tavelo::app
