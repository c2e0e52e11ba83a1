// The platform's rule asks a newcomer's type once per folder and kind: its
// answers must stay those of a rule that asks afresh for every path.
#include "platformlabels.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Many paths in a few folders, kinds mixed in each. In /usr/lib/gnupg a new
// file is gpg_exec_t but a new folder lib_t, so a newcomer asked for one
// kind answers wrongly for the other.
const std::vector<std::pair<std::string, unsigned>> kPaths = {
    {"/usr/lib/gnupg/acme", S_IFREG},
    {"/usr/lib/gnupg/acme.d", S_IFDIR},
    {"/usr/lib/gnupg/tool", S_IFREG},
    {"/usr/lib/gnupg/share", S_IFDIR},
    {"/usr/lib/gnupg/any", 0},
    {"/usr/lib/gnupg/sock", S_IFSOCK},
    {"/usr/lib/gnupg/link", S_IFLNK},
    {"/usr/lib/gnupg/more", S_IFDIR},
    {"/usr/lib/gnupg/gpg-agent", S_IFREG},
    {"/usr/bin/acme", S_IFREG},
    {"/usr/bin/sudo", S_IFREG},
    {"/usr/bin/acme.d", S_IFDIR},
    {"/usr/bin", S_IFDIR},
    {"/etc/shadow", S_IFREG},
    {"/etc/acme", S_IFDIR},
    {"/etc/acme.conf", S_IFREG},
    {"/opt/acme", S_IFDIR},
    {"/opt/acme/lib", S_IFDIR},
    {"/opt/acme/bin", S_IFDIR},
    {"/opt/acme/lib", S_IFREG},
    {"/var/run/acme.sock", S_IFSOCK},
    {"/", S_IFDIR},
};

TEST(PlatformLabels, AskingOncePerFolderAndKindKeepsEveryAnswer) {
    const platformlabels::Labels shared(RAVK_PLATFORM_FILE_CONTEXTS);
    for (int round = 0; round < 2; ++round)
        for (const auto &[path, mode] : kPaths) {
            const platformlabels::Labels fresh(RAVK_PLATFORM_FILE_CONTEXTS);
            EXPECT_EQ(shared.takenBy(path, mode), fresh.takenBy(path, mode))
                << path << " of kind " << std::oct << mode;
        }
}

} // namespace
