// Test fixtures shared by the test programs: a scratch folder and a settings
// file pointing every setting into it.
#pragma once

#include <ravk/values.h>

#include <csignal>
#include <filesystem>
#include <string>

namespace ravktest {

// A fresh scratch folder, removed with everything in it on destruction.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    const std::filesystem::path &path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// Writes a settings file into a scratch folder and points VANTORIL_SETTINGS at
// it for the life of the object. Every setting starts inside the scratch
// folder (the makefiles point at the build tree's platform makefiles); `set`
// and `erase` change single names before a test uses them.
class TempSettings {
public:
    TempSettings();
    ~TempSettings();
    void set(const std::string &name, const std::string &value);
    void erase(const std::string &name);
    const ScratchDir &dir() const { return dir_; }
    const ravk::Value &values() const { return values_; }
    // The settings file that VANTORIL_SETTINGS names.
    const std::string &file() const { return file_; }
    std::string operator[](const std::string &name) const;

private:
    void write() const;
    ScratchDir dir_;
    ravk::Value values_;
    std::string file_;
};

// Whole content of a file (empty when it cannot be read).
std::string readFile(const std::filesystem::path &path);

// Writes `content` to `path`, replacing it.
void writeFile(const std::filesystem::path &path, const std::string &content);

// Lets no file of this process grow beyond `bytes`: a write past that fails
// with "File too large" instead of ending the process. For a child process
// (a death test) only: the limit cannot be raised again.
void limitFileSize(std::size_t bytes);

// Waits for the process `pid`, a child of this process or not, to end.
void waitForEnd(int pid);

// Waits for the child `pid` to end; says how: "signal N" or "exit status N".
std::string endOfChild(int pid);

// Starts a thread that waits for ever and blocks no signal: the system may
// pick it for a signal sent to the process. For a child process, which ends
// without joining it.
void startSignalTaker();

// The action that `sig` has now.
sighandler_t signalAction(int sig);

} // namespace ravktest
