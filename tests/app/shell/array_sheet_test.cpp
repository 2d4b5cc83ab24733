// The array sheet through the real frame on the headless host: the first field holding
// the keyboard on opening, Return making the array once, Escape and Cancel changing
// nothing, and the layout choice showing its own rows.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/shell/frame.hpp"
#include "app/shell/shape_sheets.hpp"
#include "app/state/shapes/array_form.hpp"
#include "sheet_frame.hpp"
#include "ops/align.hpp"

namespace tavelo::app::shell {
namespace array_sheet_test {
namespace {

namespace gui = zorl::gui;
using design::Node;
using Shell = sheet_frame::SheetFrame;

ObjectId square_at(App& app, double x, double y, double side) {
  return app.front.design.add(design::Path{{Node::corner({x, y}), Node::corner({x + side, y}),
                                            Node::corner({x + side, y + side}), Node::corner({x, y + side})},
                                           true},
                              design::params::Style::Run, ThreadIndex{0});
}

bool shows(Shell& s, std::string_view label) { return s.sheet_node(label) != nullptr; }

struct ArraySheet : ::testing::Test {
  Shell s;
  App& app = s.app();
  ObjectId square = square_at(app, -5, -5, 10);
  ArraySheet() { app.front.selection = {square}; }
  bool counted() const {
    return array_choices(app).counts && array_choices(app).counts->layout == array_choices(app).layout;
  }
  // Opens the sheet and lets it settle: the sewing-order counts are made on a worker, and
  // their line landing moves the footer, so a click aimed before then can miss.
  void open() {
    open_array_sheet(app);
    s.frames(3);
    for (int i = 0; i < 500 && !counted(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      s.driver.wait(0.05);
      s.frame();
    }
    s.frames(2);
  }
};

TEST_F(ArraySheet, ColumnsHasTheKeyboardAndReturnMakesTheArrayOnce) {
  open();
  ASSERT_EQ(app.sheet, SheetKind::Array);
  EXPECT_TRUE(shows(s, "Array"));
  EXPECT_EQ(s.focused_label(), "Columns");
  EXPECT_TRUE(shows(s, "Rows"));
  EXPECT_TRUE(shows(s, "Across gap"));
  EXPECT_TRUE(shows(s, "Down gap"));
  EXPECT_TRUE(shows(s, "6 copies, 16.0 mm apart across, 16.0 mm down"));
  EXPECT_TRUE(shows(s, "Make array"));

  s.press_return();
  EXPECT_EQ(app.sheet, SheetKind::None);
  ASSERT_EQ(app.front.design.arrays.size(), 1u);
  EXPECT_EQ(app.front.design.arrays.front().offsets.size(), 6u);
  s.frames(3);
  EXPECT_EQ(app.front.design.arrays.size(), 1u) << "made once";
  EXPECT_EQ(s.toasts_saying("Made an array of 6: edit the original and every copy follows"), 1u);

  // Reopened on the array, the primary changes it.
  open();
  EXPECT_TRUE(shows(s, "Edit array"));
  EXPECT_TRUE(shows(s, "Change array"));
  EXPECT_FALSE(shows(s, "Make array"));
}

TEST_F(ArraySheet, EscapeAndCancelChangeNothing) {
  // The stitch caches the sheet fills compare by identity: the stored fields are compared.
  const auto unchanged = [&] {
    const design::Design& d = app.front.design;
    return d.arrays.empty() && d.objects.size() == 1 && d.next_id == ObjectId{2} &&
           design::object_bbox(d.objects.front()) == geom::BBox{{-5, -5}, {5, 5}};
  };
  ASSERT_TRUE(unchanged());
  open();
  array_choices(app).layout.columns = 5;  // a choice made and left
  s.frame();
  s.press(gui::Key::Escape);
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_TRUE(unchanged());

  open();
  s.click_sheet_node("Cancel");
  EXPECT_EQ(app.sheet, SheetKind::None);
  EXPECT_TRUE(unchanged());
  EXPECT_EQ(array_choices(app).layout.columns, 5u) << "the choices are kept for the next opening";
}

TEST_F(ArraySheet, TheLayoutChoiceShowsTheGridsOrTheCirclesRows) {
  const std::vector<std::string_view> grid_rows{"Columns", "Rows", "Across gap", "Down gap"};
  const std::vector<std::string_view> circle_rows{"Radius", "First at", "Gap at least"};
  open();
  for (const std::string_view r : grid_rows) EXPECT_TRUE(shows(s, r)) << r;
  for (const std::string_view r : circle_rows) EXPECT_FALSE(shows(s, r)) << r;

  s.click_sheet_node("Circle");
  EXPECT_TRUE(array_choices(app).layout.circle);
  for (const std::string_view r : grid_rows) EXPECT_FALSE(shows(s, r)) << r;
  for (const std::string_view r : circle_rows) EXPECT_TRUE(shows(s, r)) << r;
  EXPECT_TRUE(shows(s, "Copies"));

  // The spacing kinds rename their fields.
  s.click_sheet_node("Grid");
  EXPECT_FALSE(array_choices(app).layout.circle);
  // The first "Pitch" is the Across row's.
  const gui::AccessNode* pitch = nullptr;
  for (const gui::AccessNode& n : s.nodes()) {
    if (n.label == "Pitch" && n.bounds && pitch == nullptr) pitch = &n;
  }
  ASSERT_NE(pitch, nullptr);
  s.click(gui::centre_of(*pitch->bounds));
  EXPECT_EQ(array_choices(app).layout.spacing[0], design::Spacing::Pitch);
  EXPECT_EQ(array_choices(app).layout.spacing[1], design::Spacing::Gap);
  EXPECT_TRUE(shows(s, "Across pitch"));
  EXPECT_TRUE(shows(s, "Down gap"));

  // Opened on a circle, its Copies field has the keyboard.
  s.press(gui::Key::Escape);
  array_choices(app).layout.circle = true;
  array_choices(app).layout.count = 6;
  open();
  EXPECT_EQ(s.focused_label(), "Copies");
}

TEST_F(ArraySheet, TheCountsLandWhileTheSheetIsOpen) {
  open();
  ASSERT_TRUE(counted());
  EXPECT_TRUE(shows(s, array_form::counts_text(*array_choices(app).counts)));
}

}  // namespace
}  // namespace array_sheet_test
}  // namespace tavelo::app::shell
