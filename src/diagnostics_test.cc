// Copyright 2026 The tovimar Authors.

#include "diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_text.h"

namespace {

// Diagnostics over two files, the header and "inc.h", which hand each
// warning on as "FILE:LINE: text" to `out`.
struct Queue {
  std::vector<std::string> file_names = {"", "inc.h"};
  long lines_read = 0;
  std::vector<std::string> out;
  Diagnostics diag;

  explicit Queue(bool in_line_order)
      : diag([this](const Warning& w) { out.push_back(warning_line(w)); },
             in_line_order) {
    diag.read_from(file_names, lines_read);
  }
};

TEST(Diagnostics, HandedOnInOrderOfLinesOnceTheReaderIsPast) {
  Queue run(true);
  // A nested block's members are told of before the declaration around
  // it; an include's warning takes the header's line read then.
  run.diag.add(0, 7, "member of the block", WarningKind::kNote);
  run.diag.add(0, 5, "declaration", WarningKind::kNote);
  run.lines_read = 6;
  run.diag.add(1, 100, "in the include", WarningKind::kNote);
  run.diag.add(0, 9, "later", WarningKind::kNote);
  run.diag.flush(7);
  EXPECT_EQ(run.out, (std::vector<std::string>{"5: declaration",
                                               "inc.h:100: in the include"}));
  run.diag.flush();
  EXPECT_EQ(run.out, (std::vector<std::string>{
                         "5: declaration", "inc.h:100: in the include",
                         "7: member of the block", "9: later"}));
  // Without line order each goes on as it is made.
  Queue direct(false);
  direct.diag.add(0, 9, "b", WarningKind::kNote);
  direct.diag.add(0, 2, "a", WarningKind::kNote);
  EXPECT_EQ(direct.out, (std::vector<std::string>{"9: b", "2: a"}));
}

TEST(Diagnostics, WarningsLeftWaitingKeepTheirTextAndFile) {
  // Those handed on go; those left, an include's among them, are handed
  // on whole at the next flush.
  Queue run(true);
  run.diag.add(0, 2, "first", WarningKind::kNote);
  run.lines_read = 8;
  run.diag.add(1, 40, "in the include", WarningKind::kNote);
  run.diag.add(0, 9, "after it", WarningKind::kNote);
  run.diag.flush(3);
  run.diag.add(0, 10, "last", WarningKind::kNote);
  run.diag.flush();
  EXPECT_EQ(run.out, (std::vector<std::string>{
                         "2: first", "inc.h:40: in the include", "9: after it",
                         "10: last"}));
}

TEST(Diagnostics, HeldBackOnlyUpToABound) {
  // A header whose warnings never pass a declaration's start still hands
  // them on: at most so many wait.
  Queue run(true);
  for (long line = 5000; line > 0; --line)
    run.diag.add(0, line, "w", WarningKind::kNote);
  // The first 4096, lines 5000 down to 905, went on sorted when the 4096th
  // was made.
  ASSERT_EQ(run.out.size(), 4096u);
  EXPECT_EQ(run.out.front(), "905: w");
  EXPECT_EQ(run.out.back(), "5000: w");
  run.diag.flush();
  EXPECT_EQ(run.out.size(), 5000u);
  EXPECT_EQ(run.out.back(), "904: w");
}

TEST(Diagnostics, CodeSkippedIsDroppedOrHeldTheUnitsAlwaysGiven) {
  Queue run(false);
  std::vector<HeldWarning> held;
  run.diag.set_skipping(true);
  run.diag.add(0, 1, "dropped", WarningKind::kNote, Concern::kCode);
  run.diag.add(0, 2, "given", WarningKind::kLayoutLost, Concern::kUnit);
  EXPECT_EQ(run.diag.set_held(&held), nullptr);
  run.diag.add(0, 3, "held \x01 raw", WarningKind::kNothingWritten,
               Concern::kCode);
  run.diag.hold({HeldWarning{1, 4, "of a record used", WarningKind::kNote}});
  EXPECT_EQ(run.diag.set_held(nullptr), &held);
  EXPECT_TRUE(run.diag.set_skipping(false));
  run.diag.add(0, 5, "read", WarningKind::kNote, Concern::kCode);
  EXPECT_EQ(run.out, (std::vector<std::string>{"2: given", "5: read"}));
  ASSERT_EQ(held.size(), 2u);
  // Held as made: the text is escaped only where it is given.
  EXPECT_EQ(held[0].text, "held \x01 raw");
  EXPECT_EQ(held[0].kind, WarningKind::kNothingWritten);
  EXPECT_EQ(held[1].file, 1u);
}

// The room of a warning handed on serves the next: each is handed on as
// it was made, however long the one before it was, and in its place.
TEST(Diagnostics, WarningsHandedOnKeepTheirOwnText) {
  Queue run(true);
  const std::string longer(300, 'x');
  run.diag.add(1, 40, longer, WarningKind::kNote);
  run.diag.add(0, 3, longer + "y", WarningKind::kNote);
  run.diag.add(0, 2, "short", WarningKind::kNote);
  run.diag.flush(3);
  run.diag.add(0, 5, "b", WarningKind::kNote);
  run.diag.add(0, 4, "a", WarningKind::kNote);
  run.diag.flush();
  EXPECT_EQ(run.out, (std::vector<std::string>{"inc.h:40: " + longer, "2: short",
                                               "3: " + longer + "y", "4: a",
                                               "5: b"}));
}

TEST(Diagnostics, ControlBytesOfTheHeaderAreEscaped) {
  Queue run(false);
  run.diag.add(0, 1, std::string("a\x1b[2Jb\x7f\0c", 9), WarningKind::kNote);
  EXPECT_EQ(run.out, (std::vector<std::string>{"1: a\\x1b[2Jb\\x7f\\x00c"}));
}

// Long texts are looked at many bytes at a time: a control byte is found
// at any place, and the bytes beside the control bytes, printable, high or
// blank, are never taken for one.
TEST(Diagnostics, ControlBytesAreFoundAnywhereInALongText) {
  // 35 bytes, none to escape: with the neighbours of the control bytes,
  // and with none of them, so that no neighbour taken for one hides one
  // missed.
  for (const std::string plain :
       {"member 'x' \x80\xff~ !member 'x' \x80\xff~ !abc",
        "abcdefghijklmnopqrstuvwxyzABCDEFGHI"}) {
    ASSERT_EQ(plain.size(), 35u);
    Queue clean(false);
    clean.diag.add(0, 1, plain, WarningKind::kNote);
    EXPECT_EQ(clean.out, (std::vector<std::string>{"1: " + plain}));
    for (const char control : {'\x01', '\x1f', '\x7f'}) {
      for (size_t at = 0; at < plain.size(); ++at) {
        std::string text = plain;
        text[at] = control;
        Queue run(false);
        run.diag.add(0, 1, text, WarningKind::kNote);
        ASSERT_EQ(run.out.size(), 1u);
        EXPECT_NE(run.out[0].find("\\x"), std::string::npos)
            << "byte " << int(control) << " at " << at;
      }
    }
  }
}

TEST(Diagnostics, BodiesKeepTheirOwnWarningsUntilTheirRecordIsWritten) {
  Queue run(true);
  run.diag.keep_bodies();
  // A body read while not skipping keeps nothing of its own.
  EXPECT_FALSE(run.diag.body_begins());
  run.diag.add(0, 1, "in a body read", WarningKind::kNote, Concern::kCode);
  run.diag.body_ends(false);
  run.diag.set_skipping(true);
  const bool owned = run.diag.body_begins();
  EXPECT_TRUE(owned);
  run.diag.add(0, 3, "of the code", WarningKind::kNote, Concern::kCode);
  EXPECT_FALSE(run.diag.body_begins());  // a body inside it
  run.diag.add(0, 4, "of the preprocessor", WarningKind::kNote);
  run.diag.body_ends(false);
  run.diag.body_ends(owned);
  // Outside a body, what is said of code skipped is dropped again.
  run.diag.add(0, 6, "dropped", WarningKind::kNote, Concern::kCode);
  run.diag.set_skipping(false);
  ASSERT_EQ(run.diag.owned().size(), 2u);
  EXPECT_EQ(run.diag.owned()[1].second.text, "of the preprocessor");
  run.diag.give_owned(1);
  run.diag.flush();
  EXPECT_EQ(run.out, (std::vector<std::string>{"1: in a body read",
                                               "4: of the preprocessor"}));
}

TEST(Diagnostics, WatchedWhileTheFlagHolds) {
  Queue run(true);
  bool known = true;
  run.diag.watch(&known);
  run.diag.add(0, 1, "before", WarningKind::kNote);
  known = false;
  run.diag.add(0, 2, "after", WarningKind::kNote);
  ASSERT_EQ(run.diag.watched().size(), 1u);
  EXPECT_EQ(run.diag.watched()[0].text, "before");
  run.diag.clear_watched();
  run.diag.watch(nullptr);
  known = true;
  run.diag.add(0, 3, "unwatched", WarningKind::kNote);
  EXPECT_TRUE(run.diag.watched().empty());
}

// A text put together as a WarningText is given as it stands, its control
// bytes escaped as it was made, and held or dropped like any other.
TEST(Diagnostics, WarningTextsAreGivenHeldAndDroppedAsAnyText) {
  Queue run(false);
  std::vector<HeldWarning> held;
  WarningText text;
  text.put("member ").put_quoted("a\x01z").put(" of ").put_shown("\x7f t");
  run.diag.add(0, 1, text, WarningKind::kAssumed);
  run.diag.add(1, 2, text, WarningKind::kAssumed, Concern::kCode);
  run.diag.set_skipping(true);
  run.diag.add(0, 3, text, WarningKind::kNote, Concern::kCode);
  run.diag.set_held(&held);
  run.diag.add(0, 4, text, WarningKind::kLayoutLost, Concern::kCode);
  run.diag.add(0, 5, text, WarningKind::kNote, Concern::kUnit);
  const std::string shown = "member 'a\\x01z' of \\x7f t";
  EXPECT_EQ(run.out, (std::vector<std::string>{"1: " + shown,
                                               "inc.h:2: " + shown,
                                               "5: " + shown}));
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].line, 4);
  EXPECT_EQ(held[0].text, shown);
  EXPECT_EQ(held[0].kind, WarningKind::kLayoutLost);
}

}  // namespace
