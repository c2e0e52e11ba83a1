// Holds back the signals that end the tool (SIGTERM, SIGINT, SIGHUP) while a
// temporary file exists outside the tool's work directories, so that no
// signal leaves one behind: a signal that comes meanwhile takes effect, with
// the action the process had for it (the default ends the process), once
// the file is in place or removed.
#pragma once

#include <csignal>
#include <cstddef>
#include <iterator>

namespace interfaces::detail {

// The holding thread blocks the signals. Another thread of the process (Qt
// runs a few of its own) may be the one the system picks for a signal sent
// to the process: there the signal is passed on to the holding thread,
// where it waits; the hold ends only once such a handler is through. One
// thread holds them at a time.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld &) = delete;
    EndingSignalsHeld &operator=(const EndingSignalsHeld &) = delete;

private:
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
    sigset_t maskBefore_;
    struct sigaction before_[std::size(kSignals)];
    bool passedOn_[std::size(kSignals)] = {};
};

} // namespace interfaces::detail
