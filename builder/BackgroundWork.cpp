/*
 * Runs one Work on its own thread and hands back its Outcome exactly once. Start resets the shared
 * Control and the finished flag. The thread stores the outcome under the mutex before it sets
 * finished_. TakeOutcome joins only after it has seen that flag.
 */
#include "builder/BackgroundWork.h"

#include <exception>

namespace qb {

BackgroundWork::~BackgroundWork() {
    // Cancel comes before the join, so work that polls CancelRequested ends early instead of
    // running to completion.
    Cancel();
    if (thread_.joinable()) thread_.join();
}

bool BackgroundWork::Start(Work work) {
    if (thread_.joinable()) return false;
    control_.cancel_ = false;
    control_.done_ = 0;
    control_.total_ = 0;
    finished_ = false;
    thread_ = std::thread([this, work = std::move(work)] {
        Outcome outcome;
        try {
            work(control_);
        } catch (const std::exception& e) {
            outcome.Error = e.what();
            if (outcome.Error.empty()) outcome.Error = "Unknown error";
        } catch (...) {
            outcome.Error = "Unknown error";
        }
        outcome.Cancelled = control_.cancel_;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            outcome_ = std::move(outcome);
        }
        finished_ = true;
    });
    return true;
}

std::optional<BackgroundWork::Outcome> BackgroundWork::TakeOutcome() {
    if (!thread_.joinable() || !finished_) return std::nullopt;
    thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    return std::move(outcome_);
}

}  // namespace qb
