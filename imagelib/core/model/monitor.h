#pragma once
// Progress monitors that callers install on images and image files.

#include "core/api/quor_api.h"

QUOR_API_BEGIN

/// What a progress callback receives: the operation, its units of work and the units done.
struct dMonitorCallData {
    int id = 0;
    int total = 0;
    int current = 0;
};

/// Progress callback: returns non-zero to go on, 0 to cancel.
using dMonitorCallback = int (*)(const dMonitorCallData* data, void* user);

struct dMonitorArg {
    dMonitorCallback callback = nullptr;
    void* user = nullptr;

    dMonitorArg() = default;
    dMonitorArg(dMonitorCallback cb, void* u) : callback(cb), user(u) {}
};

/// Holds the monitor of an image or image file; copies of the object inherit it.
class dMonitorBase {
  public:
    dMonitorBase() = default;
    dMonitorBase(const dMonitorBase&) = default;
    dMonitorBase& operator=(const dMonitorBase&) = default;
    ~dMonitorBase() = default;

    void set_monitor_arg(const dMonitorArg* arg) { monitor_ = arg ? *arg : dMonitorArg(); }
    const dMonitorArg* monitor_arg() const { return &monitor_; }

  private:
    dMonitorArg monitor_;
};

QUOR_API_END
