#pragma once
// Removes the frames a generator added to a list unless the generator finishes.

#include "animator/transitions/transition_frames.h"

class GeneratorGuard {
  public:
    explicit GeneratorGuard(TransitionFrames& list) : m_list(list), m_size(list.size()) {}
    ~GeneratorGuard() {
        if (!m_done) m_list.resize(m_size);
    }
    GeneratorGuard(const GeneratorGuard&) = delete;
    GeneratorGuard& operator=(const GeneratorGuard&) = delete;

    /// Keeps the added frames; returns true for the generator's result.
    bool done() {
        m_done = true;
        return true;
    }

  private:
    TransitionFrames& m_list;
    size_t m_size;
    bool m_done = false;
};
