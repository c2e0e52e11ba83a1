/*
 * Writes files through a temporary file and a rename, so readers see either the old contents or
 * the complete new ones. writeJsonAtomically serialises with strict UTF-8 checking before writing.
 * readJsonFile turns read and parse failures into runtime_error messages that name the path.
 */
#include "jsonfile.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace interfaces::detail {

void writeFileAtomically(const std::string &path, const std::string &text) {
    // Including the process id keeps concurrent writers off the same temporary file. It sits
    // beside the target, so the rename stays within one directory.
    const std::string tmp = path + ".tmp." + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::remove(tmp.c_str());
            throw std::runtime_error("cannot write " + tmp);
        }
    }
    // The stream was closed by the block above before this rename replaces `path` in one step.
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

ravk::Value readJsonFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // An unopened file reads as empty text, so it is checked here to tell a missing file from an
    // empty one.
    if (!in.is_open() || in.bad())
        throw std::runtime_error("cannot read " + path);
    try {
        return ravk::parseJson(text);
    } catch (const ravk::Value::parse_error &) {
        throw std::runtime_error(path + " is no JSON");
    } catch (const ravk::JsonTooDeep &e) {
        throw std::runtime_error(path + " holds " + e.what());
    }
}

} // namespace interfaces::detail
