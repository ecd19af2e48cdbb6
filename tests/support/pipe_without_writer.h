#pragma once
// A named pipe that nobody writes, for the tests of readers that are handed a path another
// user may have swapped for one: a blocking open of it waits for a writer that never comes,
// a read of it waits for bytes. Each reader is run in a child that an alarm ends, so that a
// reader that waits fails its test instead of holding it.

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "support/limited_child.h"

/// Makes a named pipe at path; true when it was made.
inline bool make_pipe(const std::string& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

/// What `piece` answered in a child that an alarm ends after `seconds`; "waited" when the
/// alarm ended it (or anything else did).
inline std::string answer_without_waiting(const std::function<std::string()>& piece,
                                          unsigned seconds = 5) {
    const ChildReport report = in_limited_child(0, [&] {
        ::alarm(seconds);
        return piece();
    });
    return report.exited ? report.answer : std::string("waited");
}
