#pragma once
// Progress reporting inside the library. A long operation builds a dProgress on its stack
// from the monitor of the object that carries its outcome; without a callback nothing is
// reported and every call answers "go on".

#include "core/model/monitor.h"

class InputData;

class dProgress {
  public:
    dProgress(int id, int total, const dMonitorArg* monitor = nullptr);
    virtual ~dProgress() = default;

    void attach(const dMonitorArg* monitor);
    bool active() const { return callback_ != nullptr; }

    /// The first report of an operation: current 0 with the operation's total.
    void begin();
    virtual int step();
    virtual int set_position(int n);
    virtual int finish();

  protected:
    int report() { return callback_(&record_, user_); }

    dMonitorCallback callback_ = nullptr;
    void* user_ = nullptr;
    dMonitorCallData record_;
};

/// Progress that follows the bytes a reader has consumed: step reports the stream's
/// position minus the position where reading started.
class dStreamProgress : public dProgress {
  public:
    dStreamProgress(int id, int total, InputData* stream, long start,
                    const dMonitorArg* monitor = nullptr);

    /// Asks the stream for its position (always), then reports it as current.
    int step() override;
    void set_total(int total) { record_.total = total; }

  private:
    InputData* stream_;
    long start_;
};

/// The user record of dSubRangeMonitor: maps a stage's progress into a slice of its
/// parent's range, so a caller sees one id and one total across all stages.
struct dSubRange {
    int id = 0;
    int range = 0;
    int part_count = 0;
    int total = 0;
    int part = 0;
    int offset = 0;
    const dMonitorArg* parent = nullptr;
};

int dSubRangeMonitor(const dMonitorCallData* data, void* user);
