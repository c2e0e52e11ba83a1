// Reads each package named on the command line and prints one JSON line per
// package: its file and the installation directories (softdir_t) the reader
// offers, or null when the package cannot be read. softdir_survey.py turns
// these lines into the shared-directory figures of a whole package cache.
#include <interfaces.h>

#include <iostream>
#include <string>

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string file = argv[i];
        const std::string kind = file.size() >= 3 ? file.substr(file.size() - 3) : "";
        const auto map = interfaces::ravk_get_software_list(kind, file);
        ravk::Value line = ravk::Value::object();
        line["file"] = file;
        line["softdir_t"] = map ? (*map)["softdir_t"] : ravk::Value();
        std::cout << line.dump() << "\n";
    }
    return 0;
}
