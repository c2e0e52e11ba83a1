// Runs a program with separate arguments (no shell) in a given directory.
#pragma once

#include <string>
#include <vector>

struct CommandResult {
    int status;         // exit status; 127 when it could not be started, 128 + n after signal n
    std::string output; // standard output and standard error together, in the order written
};

// Runs argv[0] (looked up in PATH) with `argv` in `workdir`, standard input
// from /dev/null and `extraEnv` ("NAME=value") added to the environment, and
// waits for it to end.
CommandResult runCommand(const std::vector<std::string> &argv, const std::string &workdir,
                         const std::vector<std::string> &extraEnv = {});
