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
    const auto map = interfaces::ravk_get_software_list(argv[1], argv[2]);
    if (!map)
        return 1;
    // Streamed: the printed map would take half as much memory again as the
    // map itself (a quarter of the reader's peak for 200,000 files).
    std::ios::sync_with_stdio(false);
    std::cout << *map << '\n';
    return std::cout.flush() ? 0 : 1;
}
