// The desktop's Open action on a document or an address.
#include "tarnovel/mFileScan.h"

#ifdef _WIN32
// windows.h first: shellapi.h uses its types and macros without including it.
#include <windows.h>

#include <shellapi.h>

#include "WideText.h"
#else
#include <cerrno>

#include <sys/wait.h>
#include <unistd.h>
#endif

namespace mFileScan {

#ifdef _WIN32

namespace {

// The shell's narrow entry point takes the system's ANSI code page.
std::string ToAnsi(std::string_view utf8) {
    const std::wstring wide = tarnovel::detail::Widen(utf8);
    if (wide.empty()) {
        return {};
    }
    const int wideLength = static_cast<int>(wide.size());
    const int ansiLength =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(ansiLength), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, ansi.data(), ansiLength, nullptr,
                        nullptr);
    return ansi;
}

}  // namespace

void ShellOpen(std::string_view target) {
    const std::string file = ToAnsi(target);
    ShellExecuteA(nullptr, "Open", file.c_str(), "", "", SW_SHOWNORMAL);
}

#else

void ShellOpen(std::string_view target) {
#ifdef __APPLE__
    const char* opener = "open";
#else
    const char* opener = "xdg-open";
#endif
    // Everything the children need is made before fork: after it only exec and _exit run.
    std::string argument(target);
    char* const argv[] = {const_cast<char*>(opener), argument.data(), nullptr};

    // The opener runs as a grandchild that init adopts, so it is never waited for and
    // leaves no zombie; the short-lived child is reaped here at once.
    const pid_t child = fork();
    if (child == 0) {
        if (fork() == 0) {
            execvp(opener, argv);
            _exit(127);
        }
        _exit(0);
    }
    if (child > 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

#endif

}  // namespace mFileScan
