# Shared by scripts/run and scripts/test: makes sure the Debian packages a step needs are
# installed. As root it installs what is missing with apt-get; otherwise it prints the
# exact command and stops.

# The Debian release this runs on, by its code name (bookworm, trixie), from
# /etc/os-release; empty where the file names none.
tarnovel_debian_release() {
    (
        # shellcheck source=/dev/null
        [ -r /etc/os-release ] && . /etc/os-release
        echo "${VERSION_CODENAME:-}"
    )
}

# Packages to build the engine, the window and the tests.
TARNOVEL_BUILD_PACKAGES=(
    cmake ninja-build g++ pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-svg-dev libgl-dev libxcb1-dev
    fonts-liberation2
    librsvg2-bin
)
# The SVG image and icon plugins that draw the list images and the window's icon: part of
# libqt6svg6, which qt6-svg-dev brings, on Debian 12; a package of their own from 13 on.
if [ "$(tarnovel_debian_release)" != bookworm ]; then
    TARNOVEL_BUILD_PACKAGES+=(qt6-svg-plugins)
fi

# The library bench/ builds its Hyperscan peer with, when it is found (amd64 only).
TARNOVEL_PEER_BUILD_PACKAGES=(libhyperscan-dev)

# Packages for bench/compare's other peers, ripgrep, GNU grep and yara, and taskset to pin
# each run to one core.
TARNOVEL_BENCH_PACKAGES=(ripgrep grep yara util-linux)

# Packages to check the desktop files and the manual page, compile the Windows resources
# and build and inspect the .deb (scripts/test only); git makes the checkout that the
# reproducibility test builds beside a source archive.
TARNOVEL_PACKAGING_PACKAGES=(
    desktop-file-utils appstream binutils-mingw-w64-x86-64 dpkg-dev file lintian mandoc git
)

# Packages for scripts/lint: the formatter and the static checker of the project's rules.
# The sources are formatted and checked as version 14 formats and checks them (another
# version moves lines and adds checks of its own), and only Debian 12 ships it: elsewhere
# scripts/lint says so and checks only the tests' labels.
TARNOVEL_LINT_VERSION=14
if [ "$(tarnovel_debian_release)" = bookworm ]; then
    TARNOVEL_LINT_PACKAGES=(clang-format-14 clang-tidy-14 git)
else
    TARNOVEL_LINT_PACKAGES=()
fi

# Packages for the window tests that need a window manager's frames: a virtual X server,
# openbox, and xdotool to read the titles it shows.
TARNOVEL_WINDOW_MANAGER_PACKAGES=(xvfb xauth openbox xdotool)

# Packages for the screen-reader test: a D-Bus session with an AT-SPI bus, and Python's
# AT-SPI client, which reads the windows as a screen reader does.
TARNOVEL_SCREEN_READER_PACKAGES=(dbus dbus-bin at-spi2-core python3-pyatspi)

# Packages for the fuzz targets and the sanitizer build (clang with libFuzzer, ASan, UBSan):
# the clang each release ships, whose name carries its version (Debian 12 has no clang-19,
# Debian 13 no clang-14), and its llvm, whose symbolizer names the functions in a
# sanitizer's report (the leak suppressions of the window tests match on those names). A
# release not named here gets its default clang through the unversioned names.
# cmake/clang.cmake finds the compiler these install.
case "$(tarnovel_debian_release)" in
    bookworm) TARNOVEL_SANITIZER_PACKAGES=(clang-14 libclang-rt-14-dev llvm-14) ;;
    trixie) TARNOVEL_SANITIZER_PACKAGES=(clang-19 libclang-rt-19-dev llvm-19) ;;
    *) TARNOVEL_SANITIZER_PACKAGES=(clang libclang-rt-dev llvm) ;;
esac

# Packages to cross-build the engine, the window and their tests for Windows and run them
# under wine, the window's on a virtual X display; the list images are rendered from SVG;
# the installer is made with NSIS and the zip with Info-ZIP's zip; the engine's tests run in
# French and Japanese locales too. fonts-wine, which wine only recommends, holds the font
# wine draws the caption buttons with: without it they show as the letters "0 1 r" in the
# pictures the tests take.
TARNOVEL_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 fonts-wine googletest xvfb
                           xauth nsis zip librsvg2-bin imagemagick locales)

tarnovel_missing_packages() {
    local missing=() package
    # Each name once, where two lists share it.
    for package in $(printf '%s\n' "$@" | awk '!seen[$0]++'); do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    printf '%s\n' "${missing[@]}"
}

# tarnovel_print_install_command PACKAGE... : the command a user who is not root runs,
# apt-get update first since a system just made knows no package lists yet.
tarnovel_print_install_command() {
    local command="apt-get update && apt-get install --no-install-recommends $*"
    echo "  sudo sh -c '$command'"
    echo "On a system without sudo, run the same as root (for instance after su -):"
    echo "  $command"
}

# tarnovel_ensure_packages PACKAGE... [--optional WHAT PACKAGE...] : installs the missing
# ones or explains how. The packages after --optional are those of a part that the caller
# skips without them (WHAT names it); as root they are left to that part's own step, and a
# user who must install the others first is shown them on the same screen, so that one
# visit to root gives the whole run.
tarnovel_ensure_packages() {
    local required=() optional=() what="" missing optional_missing
    while [ "$#" -gt 0 ]; do
        if [ "$1" = --optional ]; then
            what=${2:?what the optional packages are for}
            shift 2
            optional=("$@")
            break
        fi
        required+=("$1")
        shift
    done
    mapfile -t missing < <(tarnovel_missing_packages "${required[@]}")
    [ "${#missing[@]}" -eq 0 ] && return 0
    [ -z "${missing[0]}" ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
    else
        echo "Missing packages. Install them with:" >&2
        tarnovel_print_install_command "${missing[@]}" >&2
        # The optional part's own packages, less those the command above brings already.
        mapfile -t optional_missing < <(tarnovel_missing_packages "${optional[@]}" |
            grep -Fvx -f <(printf '%s\n' "${missing[@]}") || true)
        if [ "${#optional_missing[@]}" -gt 0 ] && [ -n "${optional_missing[0]}" ]; then
            echo "Optional: $what. Without these packages it is skipped; to have it too," \
                "install them as well, the same way:" >&2
            tarnovel_print_install_command "${optional_missing[@]}" >&2
        fi
        exit 1
    fi
}

# tarnovel_give_back_to_owner: as root in a tree that another user owns (root's scripts/test
# in that user's clone), gives what root made there to the tree's owner, so that the
# owner's own scripts/run can write to build/ again afterwards. Run from the top of the
# tree; the scripts call it on every way out. chown -R -h walks the tree without following
# any link, so a link in it cannot carry the change elsewhere; --from=0 leaves every file
# that is not root's as it is.
tarnovel_give_back_to_owner() {
    local owner
    [ "$(id -u)" -eq 0 ] || return 0
    owner=$(stat -c %u:%g .)
    [ "${owner%%:*}" != 0 ] || return 0
    chown -R -h --from=0 "$owner" . ||
        echo "Could not give the files root made in $PWD back to their owner ($owner)." >&2
}

# Packages to try the commands on a system just made (scripts/check-fresh-system).
TARNOVEL_FRESH_SYSTEM_PACKAGES=(debootstrap git)

# Packages to look at the window without a desktop: a virtual X server, a screenshot
# tool and a way to type and click into it (scripts/screenshot).
TARNOVEL_SCREENSHOT_PACKAGES=(xvfb xauth imagemagick xdotool)
