// File holds and commands take the ending signals over through one owner:
// in two threads, in every order they can overlap, each signal has the
// action it had before once both are over, and a SIGTERM then ends the
// process.
#include <holdingthread.h>
#include <runcommand.h>
#include <testsupport.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A thread that has the signals taken over from begin() until end(): by a
// hold, or by a command that runs meanwhile.
class Taker {
public:
    Taker(bool hold, const std::string &fifo) : hold_(hold), fifo_(fifo) {}
    void begin() {
        if (hold_) {
            holding_.start();
            return;
        }
        // The command reads the FIFO until it is closed; the writer opens
        // once the command runs.
        if (mkfifo(fifo_.c_str(), 0600) != 0)
            std::_Exit(3);
        command_ = std::thread([this] { runCommand({"cat", fifo_}, "/"); });
        writer_ = open(fifo_.c_str(), O_WRONLY | O_CLOEXEC);
    }
    void end() {
        if (hold_) {
            holding_.end();
            return;
        }
        close(writer_);
        command_.join();
    }

private:
    bool hold_;
    std::string fifo_;
    ravktest::HoldingThread holding_;
    int writer_ = -1;
    std::thread command_;
};

void ownHandler(int) {}

TEST(EndingSignals, HoldsAndCommandsInAnyOrderGiveTheActionsBack) {
    struct Row {
        bool holdFirst, firstEndsFirst;
    };
    const Row rows[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    ravktest::ScratchDir dir;
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.holdFirst ? "hold" : "command") + " first, " +
                     (row.firstEndsFirst ? "first ends first" : "second ends first"));
        const pid_t child = fork();
        if (child == 0) {
            const std::pair<int, sighandler_t> before[] = {
                {SIGTERM, SIG_DFL}, {SIGINT, ownHandler}, {SIGHUP, SIG_IGN}};
            for (const auto &[sig, action] : before)
                signal(sig, action);
            const std::string fifo = (dir.path() / "go").string();
            Taker first(row.holdFirst, fifo), second(!row.holdFirst, fifo);
            first.begin();
            second.begin();
            (row.firstEndsFirst ? first : second).end();
            (row.firstEndsFirst ? second : first).end();
            for (const auto &[sig, action] : before)
                if (ravktest::signalAction(sig) != action)
                    std::_Exit(10 + sig); // not given back
            kill(getpid(), SIGTERM);
            sleep(20);
            std::_Exit(0);
        }
        EXPECT_EQ(ravktest::endOfChild(child), "signal " + std::to_string(SIGTERM));
        std::filesystem::remove(dir.path() / "go");
    }
}

} // namespace
