#include "toolkit/undo/undo_manager.h"

#include <algorithm>
#include <utility>

CQarUndoManager::CQarUndoManager(platform::CDocument* document, int maximum)
    : document_(document), maximum_(std::max(maximum, 1)) {}

CQarUndoManager::~CQarUndoManager() {
    Clear();
    // Pending changes were made to the document but never committed: they stand, so what
    // they took out of the document is freed and what they put in stays the document's.
    for (auto& action : pending_)
        action->ForgetDone();
}

void CQarUndoManager::AddAction(std::unique_ptr<CQarUndoAction> action) {
    if (action) pending_.push_back(std::move(action));
}

void CQarUndoManager::CommitPending() {
    PushStep(pending_);
}

void CQarUndoManager::PushStep(Step& actions) {
    if (actions.empty()) return;
    Step step;
    step.reserve(actions.size());
    for (auto& action : actions) {
        action->m_document = document_;
        step.push_back(std::move(action));
    }
    actions.clear();
    drop_redo_tail();
    drop_oldest(maximum_);
    steps_.push_back(std::move(step));
    ++position_;
}

void CQarUndoManager::RevertPending() {
    Step reverted = std::move(pending_);
    pending_.clear();
    for (auto it = reverted.rbegin(); it != reverted.rend(); ++it) {
        (*it)->m_document = document_;
        (*it)->Undo();
    }
    for (auto& action : reverted) {
        action->ForgetUndone();
        action.reset();
    }
}

void CQarUndoManager::DiscardPending() {
    Step discarded = std::move(pending_);
    pending_.clear();
    for (auto& action : discarded) {
        action->ForgetUndone();
        action.reset();
    }
}

void CQarUndoManager::Undo() {
    if (position_ < 1) return;
    --position_;
    Step& step = steps_[size_t(position_)];
    for (auto action = step.rbegin(); action != step.rend(); ++action)
        (*action)->Undo();
}

void CQarUndoManager::Redo() {
    if (position_ >= int(steps_.size())) return;
    for (auto& action : steps_[size_t(position_)])
        action->Redo();
    ++position_;
}

void CQarUndoManager::Clear() {
    drop_redo_tail();
    drop_oldest(0);
    MarkSaved();
}

void CQarUndoManager::MarkSaved() {
    saved_position_ = position_;
    saved_reachable_ = true;
}

bool CQarUndoManager::IsModified() const {
    return !saved_reachable_ || position_ != saved_position_;
}

void CQarUndoManager::drop_redo_tail() {
    // The saved state lay ahead of the current one: the steps leading to it are going.
    if (saved_position_ > position_) saved_reachable_ = false;
    while (int(steps_.size()) > position_) {
        for (auto& action : steps_.back()) {
            action->ForgetUndone();
            action.reset();
        }
        steps_.pop_back();
    }
}

void CQarUndoManager::drop_oldest(int limit) {
    // Makes room below `limit` steps for one more; a limit of 0 drops every step.
    while (!steps_.empty() && int(steps_.size()) >= std::max(limit, 1)) {
        for (auto& action : steps_.front()) {
            action->ForgetDone();
            action.reset();
        }
        steps_.erase(steps_.begin());
        position_ = std::max(position_ - 1, 0);
        // The state before the oldest step is gone with it; later save points move down.
        if (saved_position_ == 0)
            saved_reachable_ = false;
        else
            --saved_position_;
    }
}
