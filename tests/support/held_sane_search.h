#pragma once
// A device search that lasts as long as a test wants: the test program defines SANE's
// sane_get_devices, which answers every caller in the process, waits while the search is
// held and then passes the call on to the library. Include it in one file of a program.

#include <sane/sane.h>

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "support/busy_machine.h"

class HeldSaneSearch {
  public:
    /// Searches from now on wait until `Release`.
    static void Hold() { set_held(true); }
    static void Release() { set_held(false); }
    /// Whether a search is waiting on the hold now.
    static bool Waiting() {
        std::lock_guard lock(mutex());
        return waiting();
    }

    /// The stand-in's wait. A program that searches on its window thread cannot release
    /// the hold, so a search gives up waiting after a while and the test sees the fault.
    static void Wait() {
        std::unique_lock lock(mutex());
        waiting() = true;
        released().wait_for(lock, std::chrono::milliseconds(test_support::kBusyMachineWaitMs),
                            [] { return !held(); });
        waiting() = false;
    }

  private:
    static void set_held(bool on) {
        {
            std::lock_guard lock(mutex());
            held() = on;
        }
        released().notify_all();
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::condition_variable& released() {
        static std::condition_variable c;
        return c;
    }
    static bool& held() {
        static bool on = false;
        return on;
    }
    static bool& waiting() {
        static bool on = false;
        return on;
    }
};

extern "C" SANE_Status sane_get_devices(const SANE_Device*** list, SANE_Bool local_only) {
    using Real = SANE_Status (*)(const SANE_Device***, SANE_Bool);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "sane_get_devices"));
    HeldSaneSearch::Wait();
    return real(list, local_only);
}
