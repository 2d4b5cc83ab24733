// Start files found damaged: every reader at start sets its file aside under a name no
// later damaged file takes, notes it once, and the window's toast says in one sentence
// what was kept where and what that means. The window's own file (window.json) is read
// by the window host; its damage is tested there and only its sentence here.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/state/agents/agents.hpp"
#include "app/state/core/app.hpp"
#include "app/state/core/fake_host.hpp"
#include "app/state/documents/recovery.hpp"
#include "app/state/core/session.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "app/state/documents/start_files.hpp"
#include "app/state/state_support.hpp"
#include "app/state/documents/files.hpp"
#include "app/state/documents/session_steps.hpp"
#include "production/library.hpp"
#include "project/project.hpp"
#include "support/damage.hpp"
#include "zorl/product/files.hpp"

namespace {

using namespace state_test;
using tavelo::app::SetAsideFile;
using tavelo::app::StartFile;
namespace fs = std::filesystem;
namespace tabs = tavelo::app::tabs;
using test_support::Damage;

class StartFiles : public ::testing::Test, public StateTest {
 protected:
  // take_set_aside hands over the waiting notes and empties the list. The list isn't part of the
  // app, so notes from an earlier test could still be in it; dropping them here lets each test
  // count from zero.
  void SetUp() override { (void)tavelo::app::take_set_aside(); }
  fs::path data() const { return scratch / "data"; }

  // One start file and how to try it: `good` is the text of an undamaged file, and `read` runs its
  // reader with the checks that fit a missing or damaged file. A test of a good file has to call
  // the reader itself.
  struct Reader {
    StartFile what;
    const char* name;
    fs::path path;
    std::string good;
    std::function<void()> read;
  };
  // Builds the rows afresh and leaves none of their files in place. The `read` functions capture
  // the fixture, so the rows mustn't outlive it.
  std::vector<Reader> readers() {
    tavelo::production::Library done;
    done.setup_done = true;
    const fs::path copy = tavelo::project::recovery_file(data(), "1000000000000000-0001");
    // The good text comes from a real copy: it is written here, read back as text, and removed
    // again so that the row starts with nothing in its place.
    EXPECT_TRUE(tavelo::project::write_recovery({"test", data(), {}}, "1000000000000000-0001", design_with("lost", 2),
                                                std::nullopt));
    const std::string copy_text = zorl::product::read_whole_file(copy, 1 << 24).value();
    fs::remove(copy);
    return {
        {StartFile::Library, "library.json", data() / "library.json", *tavelo::production::library_to_text(done),
         [this] {
           // Back to the defaults, and free to be saved again.
           const tavelo::production::Library read = tavelo::app::load_library();
           // The good text has setup_done true, so false here means the defaults were used and
           // nothing of a damaged text got through.
           EXPECT_FALSE(read.setup_done);
           EXPECT_FALSE(read.read_only);
         }},
        {StartFile::Session, "session.json", data() / "session.json",
         *tabs::session_text({{scratch / "designs" / "rose.tavel"}, 0}),
         [this] {
           restore_session(app, host);
           EXPECT_EQ(app.tab_count(), 1u);
         }},
        {StartFile::Recovery, "a recovery copy", copy, copy_text,
         [this] {
           collect_recoveries(app);
           EXPECT_TRUE(sheet_forms(app).recovered.empty());
           sheet_forms(app).recovered.clear();
         }},
    };
  }
};

TEST_F(StartFiles, EachDamagedFileIsSetAsideTwiceWithoutLosingTheFirstAndNotedOnce) {
  for (const Reader& r : readers()) {
    for (const auto& d : test_support::damages) {
      SCOPED_TRACE(std::string(r.name) + ", " + d.name);
      std::vector<fs::path> kept;
      // The second run puts the same damage in the same place, often within the same second, so a
      // name built from the time alone would already be taken.
      for (int run = 0; run < 2; ++run) {
        test_support::put_damaged(r.path, d.damage, r.good);
        r.read();
        // Taking the notes also empties the list, so each run sees only its own, and a size of 1
        // means noted once.
        const std::vector<SetAsideFile> noted = tavelo::app::take_set_aside();
        ASSERT_EQ(noted.size(), 1u);
        EXPECT_EQ(noted[0].what, r.what);
        EXPECT_EQ(noted[0].file, r.path);
        ASSERT_TRUE(noted[0].kept);
        EXPECT_TRUE(noted[0].kept->filename().string().starts_with(r.path.filename().string() + ".unreadable-"))
            << *noted[0].kept;
        // symlink_status looks at the entry itself, so a leftover link that points nowhere still
        // counts as present; a plain exists on the path would follow it and report nothing there.
        EXPECT_FALSE(fs::exists(fs::symlink_status(r.path))) << "still in its place";
        kept.push_back(*noted[0].kept);
        // The sentence says where it was kept.
        EXPECT_NE(tavelo::app::set_aside_notice(noted).find(noted[0].kept->string()), std::string::npos);
      }
      ASSERT_EQ(kept.size(), 2u);
      EXPECT_NE(kept[0], kept[1]);
      for (const fs::path& k : kept) EXPECT_TRUE(test_support::holds_damage(k, d.damage, r.good)) << k;
      // remove_all and not remove, since the damage may be a folder.
      for (const fs::path& k : kept) fs::remove_all(k);
    }
  }
}

// A good file is read, not set aside; a missing one is no damage either.
TEST_F(StartFiles, GoodAndMissingFilesSetNothingAside) {
  for (const Reader& r : readers()) {
    SCOPED_TRACE(r.name);
    // Nothing has been written at this path yet, so this is the missing case.
    r.read();
    EXPECT_TRUE(tavelo::app::take_set_aside().empty()) << "missing";
    ASSERT_TRUE(zorl::product::write_atomic(r.path, r.good));
    // `read` can't serve for the good file: it expects setup_done false and no recovered work, the
    // opposite of what a good file gives.
    if (r.what == StartFile::Recovery) {
      collect_recoveries(app);
      EXPECT_EQ(sheet_forms(app).recovered.size(), 1u);
      sheet_forms(app).recovered.clear();
    } else if (r.what == StartFile::Library) {
      EXPECT_TRUE(tavelo::app::load_library().setup_done);
    } else {
      restore_session(app, host);
    }
    EXPECT_TRUE(tavelo::app::take_set_aside().empty()) << "good";
    EXPECT_TRUE(fs::exists(r.path));
    fs::remove(r.path);
  }
}

// Another window's copy is its own to judge, and one a newer version wrote isn't damaged.
TEST_F(StartFiles, CopiesOfALiveWindowOrANewerVersionStayWhereTheyAre) {
  // Holding `other` until the test ends keeps that session alive. Its id is the first part of the
  // tag of the copy below, which ties the copy to it.
  auto other = tavelo::app::SessionLock::take(data(), "2000000000000000");
  ASSERT_TRUE(other);
  const fs::path live = tavelo::project::recovery_file(data(), "2000000000000000-0001");
  test_support::put_damaged(live, Damage::Half, "{\"format\": \"tessivane\"}");
  ASSERT_TRUE(tavelo::project::write_recovery({"test", data(), {}}, "1000000000000000-0002", design_with("new", 1),
                                              std::nullopt));
  const fs::path newer = tavelo::project::recovery_file(data(), "1000000000000000-0002");
  std::string text = zorl::product::read_whole_file(newer, 1 << 24).value();
  const auto at = text.find("\"version\":");
  ASSERT_NE(at, std::string::npos);
  // The key with its quotes and colon is 10 characters, so at + 10 is the first digit and `end`
  // the first character after the number: "version":3, becomes "version":99, with the comma kept.
  // The digits must follow the colon directly; after a space the search would stop at once and the
  // old number would stay in the text.
  const auto end = text.find_first_not_of("0123456789", at + 10);
  text.replace(at, end - at, "\"version\":99");
  ASSERT_TRUE(zorl::product::write_atomic(newer, text));
  collect_recoveries(app);
  EXPECT_TRUE(tavelo::app::take_set_aside().empty());
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(newer));
}

// Whole designs and the list of what a person has open are theirs alone, also where an
// earlier version left the folder and the files open to others.
TEST_F(StartFiles, RecoveryCopiesAndTheSessionFileArePrivateToTheUser) {
  auto mode = [](const fs::path& p) {
    struct stat st{};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    // The mask drops the file type but keeps the set-id and sticky bits, so the checks compare the
    // exact mode and not just the read, write and execute bits.
    return st.st_mode & 07777;
  };
  const fs::path folder = tavelo::project::recovery_dir(data());
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms(0755));
  const fs::path old = tavelo::project::recovery_file(data(), "1000000000000000-0001");
  std::ofstream(old) << "old";
  fs::permissions(old, fs::perms(0644));
  // The first tag already has a file with mode 0644 and the second has none, so the loop covers
  // both replacing an open copy and making a new one.
  for (const char* tag : {"1000000000000000-0001", "1000000000000000-0002"}) {
    ASSERT_TRUE(tavelo::project::write_recovery({"test", data(), {}}, tag, design_with("lost", 2), std::nullopt));
    EXPECT_EQ(mode(tavelo::project::recovery_file(data(), tag)), 0600u) << tag;
  }
  // The folder existed before with mode 0755, so creating it with the right mode isn't enough:
  // writing a copy has to narrow it.
  EXPECT_EQ(mode(folder), 0700u);

  restore_session(app, host);
  fs::create_directories(scratch / "designs");
  const fs::path rose = scratch / "designs" / "rose.tavel";
  ASSERT_TRUE(tavelo::project::save(design_with("rose", 1), rose, "test"));
  open_project(app, rose, host);
  write_session(app);
  ASSERT_TRUE(fs::exists(data() / "session.json"));
  EXPECT_EQ(mode(data() / "session.json"), 0600u);
}

TEST(StartFileNotice, OneSentenceSaysWhatWasKeptWhereAndWhatItMeans) {
  const fs::path d = "/home/ann/.local/share/tavelo";
  const SetAsideFile library{StartFile::Library, d / "library.json", d / "library.json.unreadable-20261229T041000Z"};
  // With no kept path, the sentence gives the file's full path in place of its bare name, since
  // that is where it still lies.
  const SetAsideFile stuck{StartFile::Library, d / "library.json", std::nullopt};
  const SetAsideFile session{StartFile::Session, d / "session.json", d / "session.json.unreadable-20261229T041000Z"};
  const SetAsideFile copy{StartFile::Recovery, d / "Recovery" / "1-0001.tavel",
                          d / "Recovery" / "1-0001.tavel.unreadable-20261229T041000Z"};
  const SetAsideFile window{StartFile::Window, d / "window.json", d / "window.json.unreadable-20261229T041000Z-2"};
  struct Case {
    std::vector<SetAsideFile> files;
    std::string sentence;
  };
  // No files give an empty sentence. Several share one opening, and their parts are joined by
  // semicolons, with "and" before the last.
  const Case cases[] = {
      {{}, ""},
      {{library},
       "Couldn't read the library (library.json): it was kept as "
       "/home/ann/.local/share/tavelo/library.json.unreadable-20261229T041000Z, so the library and every preference "
       "are back to their defaults."},
      {{stuck},
       "Couldn't read the library (/home/ann/.local/share/tavelo/library.json): it could not be moved aside and was "
       "left as it is, so the library starts from its defaults and nothing of it is saved this run."},
      {{session, copy, window},
       "Couldn't read some files at start: the list of open designs (session.json) was kept as "
       "/home/ann/.local/share/tavelo/session.json.unreadable-20261229T041000Z, so the designs open last time were "
       "not reopened; a recovery copy of unsaved work (1-0001.tavel) was kept as "
       "/home/ann/.local/share/tavelo/Recovery/1-0001.tavel.unreadable-20261229T041000Z, so that work is not "
       "offered to recover; and the window's layout (window.json) was kept as "
       "/home/ann/.local/share/tavelo/window.json.unreadable-20261229T041000Z-2, so the window and its panels start "
       "at their default places."},
  };
  for (const Case& c : cases) EXPECT_EQ(tavelo::app::set_aside_notice(c.files), c.sentence);
}

// Noted twice (the library is read for the window's decorations and again by the state),
// told once: the first frame's toast, and nothing on the frames after.
TEST_F(StartFiles, TheWindowIsToldOnceInOneToast) {
  test_support::put_damaged(data() / "library.json", Damage::Half, R"({"setup_done": true})");
  (void)tavelo::app::load_library();
  // A second damaged file, so that two notes are waiting when the toast is made; that brings the
  // plural opening checked below.
  test_support::put_damaged(data() / "session.json", Damage::Folder, "");
  restore_session(app, host);
  const std::size_t before = app.toasts.size();
  tell_set_aside(app);
  ASSERT_EQ(app.toasts.size(), before + 1);
  EXPECT_TRUE(app.toasts.back().error);
  EXPECT_TRUE(app.toasts.back().text.starts_with("Couldn't read some files at start: the library (library.json)"))
      << app.toasts.back().text;
  // The first call used up the notes, so this one has nothing left to tell.
  tell_set_aside(app);
  EXPECT_EQ(app.toasts.size(), before + 1);
}

}  // namespace
