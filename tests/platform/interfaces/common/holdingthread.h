// A thread that holds the ending signals while a test looks on.
#pragma once

#include "ending_signals.h"

#include <future>
#include <thread>

namespace ravktest {

// Holds the signals from start() until end().
class HoldingThread {
public:
    void start() {
        std::future<void> held = taken_.get_future();
        thread_ = std::thread([this, release = release_.get_future()] {
            const interfaces::detail::EndingSignalsHeld hold;
            taken_.set_value();
            release.wait();
        });
        held.wait();
    }
    void end() {
        release_.set_value();
        thread_.join();
    }

private:
    std::promise<void> taken_, release_;
    std::thread thread_;
};

} // namespace ravktest
