#pragma once
// Operations that keep their outcome in two objects at once (a source and its mask).

#include "core/status/status.h"

/// The statuses of a primary object and, when it is another object, a second one.
class dStatusPair {
  public:
    dStatusPair(const dStatusBase* primary, const dStatusBase* second)
        : primary_(primary), second_(second != primary ? second : nullptr) {}

    void reset() const {
        primary_->reset_error();
        if (second_) second_->reset_error();
    }
    /// Records code in both and returns it.
    int fail(int code) const {
        if (second_) second_->set_error(code);
        return primary_->set_error(code);
    }

  private:
    const dStatusBase* primary_;
    const dStatusBase* second_;
};
