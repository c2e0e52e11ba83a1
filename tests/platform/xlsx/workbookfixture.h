// Test workbooks written at test time by an independent writer: Debian's
// python3-openpyxl (see make_workbook.py for the layout format). One writer
// process serves the whole test program: starting one for each workbook cost
// more than the tests themselves.
#pragma once

#include <ravk/values.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace xlsxtest {

// The writer reads requests and answers on one socket, its standard input
// and output.
class WorkbookWriter {
public:
    static WorkbookWriter &instance() {
        static WorkbookWriter writer;
        return writer;
    }

    void write(const ravk::Value &layout, const std::string &out) {
        send("[" + ravk::Value(out).dump() + ",");
        send(layout.dump());
        send("]\n");
        std::string answer;
        for (char c = 0; recv(socket_, &c, 1, 0) == 1 && c != '\n';)
            answer += c;
        if (answer != "ok")
            throw std::runtime_error("make_workbook.py failed for " + out);
    }

    WorkbookWriter(const WorkbookWriter &) = delete;
    WorkbookWriter &operator=(const WorkbookWriter &) = delete;

    // The end of its requests ends the writer.
    ~WorkbookWriter() {
        close(socket_);
        waitpid(pid_, nullptr, 0);
    }

private:
    // Our end is closed on exec, so that no program a test starts holds the
    // writer open.
    WorkbookWriter() {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            throw std::runtime_error("no socket to make_workbook.py");
        pid_ = fork();
        if (pid_ == 0) {
            if (dup2(ends[1], 0) == 0 && dup2(ends[1], 1) == 1)
                execl("/usr/bin/python3", "python3", RAVK_MAKE_WORKBOOK_PY,
                      static_cast<char *>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        if (pid_ < 0) {
            close(ends[0]);
            throw std::runtime_error("cannot start make_workbook.py");
        }
        socket_ = ends[0];
    }

    // A writer that has died fails the request, without SIGPIPE.
    void send(const std::string &bytes) {
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n =
                ::send(socket_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                throw std::runtime_error("make_workbook.py takes no more requests");
            done += static_cast<std::size_t>(n);
        }
    }

    pid_t pid_ = -1;
    int socket_ = -1;
};

inline void makeWorkbook(const ravk::Value &layout, const std::filesystem::path &out) {
    WorkbookWriter::instance().write(layout, out.string());
}

// `s` `n` times over.
inline std::string repeat(const std::string &s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

// Attributes <name>0="u" .. <name><n-1>="u", or namespace declarations.
inline std::string attributes(const char *name, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += " " + std::string(name) + std::to_string(i) + "=\"u\"";
    return out;
}

// One sheet of rows.
inline ravk::Value oneSheet(const std::string &name, const ravk::Value &rows) {
    return {{"sheets", {{{"name", name}, {"rows", rows}}}}};
}

} // namespace xlsxtest
