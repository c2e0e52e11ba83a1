/*
 * Writes text or JSON to a file by first writing a temporary file beside it, named after the
 * process id, and then renaming that file over the target. The temporary file is removed whenever
 * a write or the rename fails.
 */
#include "jsonfile.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace interfaces::detail {

void writeFileAtomically(const std::string &path, const std::string &text) {
    // The pid suffix gives concurrent processes writing the same path different temporary files.
    const std::string tmp = path + ".tmp." + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::remove(tmp.c_str());
            throw std::runtime_error("cannot write " + tmp);
        }
    }
    // The inner block has already closed the stream by this point, so the rename never moves a
    // file that is still open for writing.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        throw std::runtime_error("cannot replace " + path);
    }
}

void writeJsonAtomically(const std::string &path, const ravk::Value &data) {
    // Serialise first: invalid UTF-8 fails before anything touches the disk.
    writeFileAtomically(path,
                        data.dump(4, ' ', false, ravk::Value::error_handler_t::strict) + "\n");
}

} // namespace interfaces::detail
