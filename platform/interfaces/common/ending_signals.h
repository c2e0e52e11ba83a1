// Holds back the signals that end the tool (SIGTERM, SIGINT, SIGHUP) while a
// temporary file exists outside the tool's work directories, so that no
// signal leaves one behind: a signal that comes meanwhile takes effect, with
// the action the process had for it (the default ends the process), once
// the file is in place or removed.
#pragma once

#include <csignal>

namespace interfaces::detail {

// The holding thread blocks the signals. Another thread of the process (Qt
// runs a few of its own) may be the one the system picks for a signal sent
// to the process: there the signal is noted, and the last hold to end sends
// it to the process again once the process's own actions are back; that
// hold ends only once every such handler is through. Holds may overlap, in
// one thread or several: the first one takes the actions over, the last one
// gives them back as they were before the first.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld &) = delete;
    EndingSignalsHeld &operator=(const EndingSignalsHeld &) = delete;

private:
    sigset_t maskBefore_;
};

#ifdef RAVK_HAND_ON_SEAM
// A test build widens the windows of a hand-on, which the test defines: the
// handler calls it once it runs (`counted` false) and again once the hold
// knows it is under way (`counted` true). Called in a signal handler.
void handOnSeam(bool counted);
#endif

} // namespace interfaces::detail
