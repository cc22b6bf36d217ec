// ShellOpen on Linux and macOS, with a stand-in for the desktop's opener first on PATH.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sys/wait.h>

#include "TempDir.h"
#include "tarnovel/mFileScan.h"

namespace {

using tarnovel::testing::TempDir;

// Puts a directory first on PATH for the life of the object.
class PathPrefix {
  public:
    explicit PathPrefix(const std::filesystem::path& dir) {
        const char* old = std::getenv("PATH");
        old_ = old != nullptr ? old : "";
        const std::string path = dir.string() + ":" + old_;
        setenv("PATH", path.c_str(), 1);
    }
    PathPrefix(const PathPrefix&) = delete;
    PathPrefix& operator=(const PathPrefix&) = delete;
    ~PathPrefix() { setenv("PATH", old_.c_str(), 1); }

  private:
    std::string old_;
};

std::string ReadWhenThere(const std::filesystem::path& file) {
    for (int tries = 0; tries < 200 && !std::filesystem::exists(file); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(ShellOpen, HandsTheTargetToTheOpenerAsOneArgumentWithoutWaiting) {
    TempDir dir;
    // The stand-in waits until the test lets it go, then writes down its arguments: the
    // count first, one argument a line.
    const std::string script =
        "#!/bin/sh\n"
        "here=$(dirname \"$0\")\n"
        "i=0\n"
        "while [ ! -e \"$here/go\" ] && [ $i -lt 200 ]; do\n"
        "  sleep 0.05; i=$((i+1))\n"
        "done\n"
        "printf '%s\\n' \"$#\" \"$@\" >\"$here/args.part\"\n"
        "mv \"$here/args.part\" \"$here/args\"\n";
    for (const char* opener : {"xdg-open", "open"}) {
        const auto file = dir.Write(opener, script);
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }
    const PathPrefix path(dir.Path());

    // Shell syntax in the target must reach the opener as plain text.
    const std::string pwned = (dir.Path() / "pwned").string();
    const std::string target =
        "https://dovrask.example/a b?x=1&y=$(touch " + pwned + ");`touch " + pwned + "`|*";
    mFileScan::ShellOpen(target);

    // Returned while the opener still waits, and left no child behind to reap.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "args"));
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    std::ofstream(dir.Path() / "go").put('\n');
    EXPECT_EQ(ReadWhenThere(dir.Path() / "args"), "1\n" + target + "\n");
    EXPECT_FALSE(std::filesystem::exists(pwned));
}

TEST(ShellOpen, AMissingOpenerChangesNothing) {
    TempDir dir;
    const char* old = std::getenv("PATH");
    const std::string saved = old != nullptr ? old : "";
    setenv("PATH", dir.Path().c_str(), 1);
    mFileScan::ShellOpen("https://dovrask.example/");
    setenv("PATH", saved.c_str(), 1);
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

#endif
