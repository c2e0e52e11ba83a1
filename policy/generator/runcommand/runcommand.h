// Runs a program with separate arguments (no shell) in a given directory.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The most output a result keeps: its end, where a build names its errors.
// A build that writes without bound must not take the tool's memory.
inline constexpr std::size_t kKeptOutputBytes = 64 * 1024;

// The most programs that run at once: a command beyond them waits until
// one of them has ended.
inline constexpr std::size_t kMostCommandsAtOnce = 64;

struct CommandResult {
    int status;          // exit status; 127 when it could not be started, 128 + n after signal n
    std::string output;  // the end of standard output and standard error together, in the
                         // order written: at most kKeptOutputBytes, from a character's start
    std::size_t cut = 0; // bytes of output before `output` that were not kept
};

// Runs argv[0] (looked up in PATH) with `argv` in `workdir`, standard input
// from /dev/null and `extraEnv` ("NAME=value") added to the environment, and
// waits for it to end. The program runs in a process group of its own; a
// SIGTERM, SIGINT or SIGHUP that ends the tool meanwhile ends that group
// first, so no build outlives the tool. Threads may run commands at once:
// the signal ends every group, and from then on no program starts (status
// 128 + the signal). The signals are taken over through the process's one
// owner of them (ravk/endingsignals.h).
CommandResult runCommand(const std::vector<std::string> &argv, const std::string &workdir,
                         const std::vector<std::string> &extraEnv = {});

#ifdef RAVK_START_SEAM
#include <sys/types.h>
// A test build widens the windows around a program's start, and the test
// defines the seams: a command calls spawningSeam right before it spawns
// its program, startedSeam with the program's `pid` right before it notes
// the group, and the signal handler endingSeam once it has ended the
// groups, right before the tool ends.
void spawningSeam();
void startedSeam(pid_t pid);
void endingSeam();
#endif
