#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/documents/document.h"
#include "toolkit/undo/undo_manager.h"

namespace {

using Log = std::vector<std::string>;

/// Writes every call it receives, and its deletion, to a shared log under its name.
class LoggingAction : public CQarUndoAction {
  public:
    LoggingAction(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
    ~LoggingAction() override { log_.push_back(name_ + " deleted"); }
    void Undo() override { log_.push_back(name_ + " undo"); }
    void Redo() override { log_.push_back(name_ + " redo"); }
    void ForgetDone() override { log_.push_back(name_ + " done"); }
    void ForgetUndone() override { log_.push_back(name_ + " undone"); }

  private:
    Log& log_;
    std::string name_;
};

class UndoManagerTest : public testing::Test {
  protected:
    /// Commits one step of the named actions.
    void commit(std::initializer_list<const char*> names) {
        for (const char* name : names)
            undo.AddAction(std::make_unique<LoggingAction>(log, name));
        undo.CommitPending();
    }
    /// The log since the last call.
    Log take() { return std::exchange(log, {}); }

    Log log;
    platform::CDocument document;
    CQarUndoManager undo{&document, 3};
};

TEST_F(UndoManagerTest, UndoGoesBackLastActionFirstAndRedoForward) {
    auto action = std::make_unique<LoggingAction>(log, "a");
    CQarUndoAction* first = action.get();
    undo.AddAction(std::move(action));
    undo.AddAction(nullptr);
    undo.AddAction(std::make_unique<LoggingAction>(log, "b"));
    EXPECT_EQ(first->m_document, nullptr);
    undo.CommitPending();
    EXPECT_EQ(first->m_document, &document);
    EXPECT_FALSE(undo.HasPending());

    undo.Undo();
    undo.Undo(); // nothing left to undo
    EXPECT_EQ(take(), (Log{"b undo", "a undo"}));
    EXPECT_TRUE(undo.CanRedo());
    undo.Redo();
    undo.Redo(); // nothing left to redo
    EXPECT_EQ(take(), (Log{"a redo", "b redo"}));
    EXPECT_EQ(undo.GetPosition(), 1);
}

TEST_F(UndoManagerTest, DepthLimitForgetsTheOldestStepsAsDone) {
    commit({"1a", "1b"});
    commit({"2"});
    commit({"3"});
    commit({"4"});
    commit({"5"});
    EXPECT_EQ(undo.GetStepCount(), 3);
    EXPECT_EQ(undo.GetPosition(), 3);
    EXPECT_EQ(take(),
              (Log{"1a done", "1a deleted", "1b done", "1b deleted", "2 done", "2 deleted"}));
}

TEST_F(UndoManagerTest, CommitAfterUndoForgetsTheRedoSideNewestFirst) {
    commit({"1"});
    commit({"2a", "2b"});
    commit({"3"});
    undo.Undo();
    undo.Undo();
    take();
    commit({"4"});
    EXPECT_EQ(take(),
              (Log{"3 undone", "3 deleted", "2a undone", "2a deleted", "2b undone", "2b deleted"}));
    EXPECT_FALSE(undo.CanRedo());
    EXPECT_EQ(undo.GetStepCount(), 2);

    // An empty commit changes nothing, not even the redo side.
    undo.Undo();
    undo.CommitPending();
    CQarUndoManager::Step none;
    undo.PushStep(none);
    EXPECT_TRUE(undo.CanRedo());
    EXPECT_EQ(undo.GetPosition(), 1);
}

TEST_F(UndoManagerTest, DiscardForgetsPendingActionsAsUndoneInOrder) {
    commit({"1"});
    undo.MarkSaved();
    undo.AddAction(std::make_unique<LoggingAction>(log, "a"));
    undo.AddAction(std::make_unique<LoggingAction>(log, "b"));
    take();
    undo.DiscardPending();
    EXPECT_EQ(take(), (Log{"a undone", "a deleted", "b undone", "b deleted"}));
    EXPECT_EQ(undo.GetStepCount(), 1);
    EXPECT_FALSE(undo.IsModified());
    EXPECT_FALSE(undo.HasPending());
}

TEST_F(UndoManagerTest, ClearAndDestructionForgetEachSideRightly) {
    Log shared;
    {
        CQarUndoManager manager(&document, 5);
        for (const char* name : {"1", "2", "3"}) {
            manager.AddAction(std::make_unique<LoggingAction>(shared, name));
            manager.CommitPending();
        }
        manager.Undo();
        manager.AddAction(std::make_unique<LoggingAction>(shared, "pending"));
        shared.clear();
        manager.Clear();
        EXPECT_EQ(shared,
                  (Log{"3 undone", "3 deleted", "1 done", "1 deleted", "2 done", "2 deleted"}));
        EXPECT_FALSE(manager.CanUndo() || manager.CanRedo() || manager.IsModified());
        shared.clear();
    }
    // A pending change left at destruction stands in the document: it is forgotten as done,
    // never as undone (which would free an object the document still holds).
    EXPECT_EQ(shared, (Log{"pending done", "pending deleted"}));
}

/// A script of operations and the modified flag expected after each: c commit, u undo,
/// r redo, s save, x clear; in a manager of depth 3.
struct ModifiedCase {
    const char* script;
    const char* expected;
};

void PrintTo(const ModifiedCase& c, std::ostream* out) {
    *out << c.script;
}

class UndoModifiedTest : public testing::TestWithParam<ModifiedCase> {};

TEST_P(UndoModifiedTest, FollowsTheSavePoint) {
    Log log;
    CQarUndoManager undo(nullptr, 3);
    EXPECT_FALSE(undo.IsModified());
    std::string flags;
    for (const char* op = GetParam().script; *op; ++op) {
        switch (*op) {
        case 'c':
            undo.AddAction(std::make_unique<LoggingAction>(log, "a"));
            undo.CommitPending();
            break;
        case 'u':
            undo.Undo();
            break;
        case 'r':
            undo.Redo();
            break;
        case 's':
            undo.MarkSaved();
            break;
        case 'x':
            undo.Clear();
            break;
        }
        flags += undo.IsModified() ? '1' : '0';
    }
    EXPECT_EQ(flags, GetParam().expected) << GetParam().script;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, UndoModifiedTest,
    testing::Values(
        // After a save, a change and its undo and redo.
        ModifiedCase{"scur", "0101"},
        // Saved in the middle of the history: redo and undo leave and return.
        ModifiedCase{"ccusru", "111010"},
        // Undo and redo with nothing to do keep the flag.
        ModifiedCase{"usrs", "0000"},
        // Saved at the end, then undone and redone: the save point lies after the last step.
        ModifiedCase{"ccsuru", "110101"},
        // Undone past the save point and then changed: the saved state is gone for good.
        ModifiedCase{"ccsucuu", "1101111"},
        // A change made at the save point and undone returns to it.
        ModifiedCase{"ccusrucu", "11101010"},
        // The depth limit drops the step after the save point: modified until saved.
        ModifiedCase{"scccccuuus", "0111111110"},
        // Trimming moves a save point at the end along with the steps.
        ModifiedCase{"cccscuur", "11101010"},
        // Clear makes the current state the save point.
        ModifiedCase{"ccux", "1110"}),
    [](const testing::TestParamInfo<ModifiedCase>& info) {
        return std::string(info.param.script);
    });

} // namespace
