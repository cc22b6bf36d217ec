// The desktop's Open action on a document or an address.
#include "tarnovel/mFileScan.h"

#ifdef _WIN32
// windows.h first: shellapi.h uses its types and macros without including it.
#include <windows.h>

#include <shellapi.h>

#include <optional>

#include "WideText.h"
#else
#include <cerrno>

#include <sys/wait.h>
#include <unistd.h>
#endif

namespace mFileScan {

#ifdef _WIN32

// The wide entry point: the narrow one takes the ANSI code page, which turns every
// character it lacks into "?" and so opens another name or none.
void ShellOpen(std::string_view target) {
    // A target that is not well-formed names nothing: nothing is opened, rather than
    // another name with U+FFFD in it.
    const std::optional<std::wstring> file = tarnovel::detail::Widen(target);
    if (file.has_value()) {
        ShellExecuteW(nullptr, L"Open", file->c_str(), L"", L"", SW_SHOWNORMAL);
    }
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
