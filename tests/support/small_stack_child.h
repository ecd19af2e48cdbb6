#pragma once
// Runs a piece of a test on a thread with a small stack, in a forked child, and tells how the
// child ended: a reader that recurses once per item of its input overflows such a stack
// with a small file, and the test process itself survives it.

#include <pthread.h>

#include <functional>
#include <string>

#include "support/limited_child.h"

/// Runs `piece` in a forked child (in_limited_child, no limit) on a thread of `stack_bytes`
/// of stack; not exited when the child crashed.
inline ChildReport on_small_stack(size_t stack_bytes, const std::function<std::string()>& piece) {
    return in_limited_child(0, [&] {
        struct Job {
            const std::function<std::string()>* piece;
            std::string answer;
        } job{&piece, {}};
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, stack_bytes);
        pthread_t thread;
        auto run = [](void* arg) -> void* {
            auto* j = static_cast<Job*>(arg);
            j->answer = (*j->piece)();
            return nullptr;
        };
        if (pthread_create(&thread, &attributes, run, &job) != 0) return std::string("no thread");
        pthread_join(thread, nullptr);
        return job.answer;
    });
}
