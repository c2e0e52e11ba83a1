// Holds back the signals that end the tool (SIGTERM, SIGINT, SIGHUP) while a
// temporary file exists outside the tool's work directories, so that no
// signal leaves one behind: a signal that comes meanwhile takes effect, with
// the action in force for it once the file is in place or removed (the
// process's own: the default ends the process).
#pragma once

#include <ravk/endingsignals.h>

#include <csignal>

namespace interfaces::detail {

// The holding thread blocks the signals. Another thread of the process (Qt
// runs a few of its own) may be the one the system picks for a signal sent
// to the process: there the signal is noted, and the last hold to end sends
// it to the process again once the actions in force before the first hold
// are back; that hold ends only once every such handler is through. Holds
// may overlap, in one thread or several, with each other and with whatever
// else takes the signals over (ravk/endingsignals.h).
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld &) = delete;
    EndingSignalsHeld &operator=(const EndingSignalsHeld &) = delete;

private:
    sigset_t maskBefore_;
};

} // namespace interfaces::detail
