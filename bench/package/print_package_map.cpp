// Reads one package through the platform library and prints its package
// map as JSON: the reader as a whole process, which bench_package times
// beside the whole processes of rpm -qlp and dpkg-deb --contents.
//   print_package_map deb|rpm <file>
#include <interfaces.h>

#include <cstdio>
#include <iostream>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s deb|rpm <file>\n", argv[0]);
        return 2;
    }
    auto map = interfaces::ravk_get_software_list(argv[1], argv[2]);
    if (!map)
        return 1;
    // Streamed: the printed map would take half as much memory again as the
    // map itself (a quarter of the reader's peak for 200,000 files).
    std::ios::sync_with_stdio(false);
    std::cout << *map << '\n';
    // The lists are emptied before the map goes: the map's own destructor
    // first moves every item of every list onto a stack of its own, some
    // 6 MB for 200,000 files, which would lift the process above the peak
    // of its reading.
    for (auto &entry : map->items())
        if (entry.value().is_array())
            entry.value().get_ref<interfaces::Value::array_t &>().clear();
    return std::cout.flush() ? 0 : 1;
}
