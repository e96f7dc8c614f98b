#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace qb {

// One piece of long work (an archive, a setup file) on a thread of its own,
// so that the window that started it keeps answering. The window polls it
// from its own thread (a timer) for progress and for the outcome.
class BackgroundWork {
public:
    // What the work sees: whether to give up, and where to say how far it is.
    class Control {
    public:
        bool CancelRequested() const { return cancel_; }
        void SetProgress(uint64_t done, uint64_t total) {
            total_ = total;
            done_ = done;
        }

    private:
        friend class BackgroundWork;
        std::atomic<bool> cancel_{false};
        std::atomic<uint64_t> done_{0}, total_{0};
    };
    struct Outcome {
        bool Cancelled = false;
        std::string Error;  // the exception's text; empty when the work succeeded
    };
    using Work = std::function<void(Control&)>;

    BackgroundWork() = default;
    // Asks running work to give up and waits for it: a window that goes
    // never leaves a thread writing behind it.
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // False, and nothing started, while earlier work has not been collected.
    bool Start(Work work);
    // From Start until its outcome has been taken.
    bool Busy() const { return thread_.joinable(); }
    void Cancel() { control_.cancel_ = true; }
    uint64_t Done() const { return control_.done_; }
    uint64_t Total() const { return control_.total_; }
    // The outcome once the work has ended, exactly once; nothing before.
    std::optional<Outcome> TakeOutcome();

private:
    Control control_;
    std::atomic<bool> finished_{false};
    std::mutex mutex_;
    Outcome outcome_;
    std::thread thread_;
};

}  // namespace qb
