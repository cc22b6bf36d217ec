// tarnovel.exe itself, as Windows meets it: the manifest in its resources, and the
// common controls that the loader then gives the running program. This test program
// carries no manifest of its own, so it also shows what a process gets without one.
#include <gtest/gtest.h>
#include <windows.h>

#include <oleacc.h>
#include <psapi.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "Form1.h"
#include "Win32Forms.h"
#include "tarnovel/forms/Form1.h"
#include "tarnovel/forms/frminfo.h"

namespace {

// The built program; a path from the root of the drive the test runs on.
std::wstring ProgramPath() {
    const std::wstring built = Win32Forms::Widen(TARNOVEL_TEST_PROGRAM);
    std::wstring full(MAX_PATH, L'\0');
    full.resize(
        ::GetFullPathNameW(built.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
    return full;
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& character : text) {
        character = static_cast<wchar_t>(std::towlower(character));
    }
    return text;
}

// The text of the program's manifest, RT_MANIFEST 1, as the loader reads it.
std::optional<std::string> ManifestOf(const std::wstring& program) {
    HMODULE image = ::LoadLibraryExW(program.c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (image == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> text;
    if (HRSRC found = ::FindResourceW(image, MAKEINTRESOURCEW(1), RT_MANIFEST)) {
        if (HGLOBAL loaded = ::LoadResource(image, found)) {
            text.emplace(static_cast<const char*>(::LockResource(loaded)),
                         ::SizeofResource(image, found));
        }
    }
    ::FreeLibrary(image);
    return text;
}

// The first element of a name, from its "<" to the end of its start tag, with the
// attributes it carries and the text up to its end tag.
struct Element {
    std::string startTag;
    std::string text;
    [[nodiscard]] std::optional<std::string> Attribute(const std::string& name) const {
        std::smatch value;
        if (std::regex_search(startTag, value, std::regex("\\s" + name + "=\"([^\"]*)\""))) {
            return value[1].str();
        }
        return std::nullopt;
    }
};

std::optional<Element> Find(const std::string& xml, const std::string& name) {
    std::smatch found;
    if (!std::regex_search(xml, found, std::regex("<" + name + "(\\s[^>]*)?>"))) {
        return std::nullopt;
    }
    Element element{found[0].str(), {}};
    if (element.startTag.ends_with("/>")) {
        return element;
    }
    const std::size_t start = static_cast<std::size_t>(found.position(0) + found.length(0));
    const std::size_t end = xml.find("</" + name, start);
    if (end != std::string::npos) {
        element.text = xml.substr(start, end - start);
    }
    return element;
}

constexpr char kWindowsSettings2005[] = "http://schemas.microsoft.com/SMI/2005/WindowsSettings";
constexpr char kWindowsSettings2016[] = "http://schemas.microsoft.com/SMI/2016/WindowsSettings";

TEST(Program, ItsManifestAsksForCommonControls6PerMonitorDpiLongPathsAndNoElevation) {
    const std::optional<std::string> manifest = ManifestOf(ProgramPath());
    ASSERT_TRUE(manifest.has_value()) << "no RT_MANIFEST 1 in the program";

    // The dependency on version 6 of the common controls, in the side-by-side store.
    const std::optional<Element> dependency = Find(*manifest, "dependentAssembly");
    ASSERT_TRUE(dependency.has_value());
    const std::optional<Element> identity = Find(dependency->text, "assemblyIdentity");
    ASSERT_TRUE(identity.has_value());
    struct Expected {
        const char* attribute;
        const char* value;
    };
    const Expected identityValues[] = {
        {"type", "win32"},
        {"name", "Microsoft.Windows.Common-Controls"},
        {"version", "6.0.0.0"},
        {"publicKeyToken", "6595b64144ccf1df"},
    };
    for (const Expected& expected : identityValues) {
        SCOPED_TRACE(expected.attribute);
        EXPECT_EQ(identity->Attribute(expected.attribute), std::string(expected.value));
    }
    const std::optional<std::string> architecture = identity->Attribute("processorArchitecture");
    ASSERT_TRUE(architecture.has_value());
    EXPECT_TRUE(*architecture == "*" || *architecture == "amd64") << *architecture;

    // Settings that Windows reads only in their own namespace, and ignores elsewhere.
    struct Setting {
        const char* element;
        const char* nameSpace;
        const char* value;
        bool required;
    };
    const Setting settings[] = {
        {"dpiAwareness", kWindowsSettings2016, "PerMonitorV2", true},
        // Read by Windows before the 2016 settings, which then take precedence.
        {"dpiAware", kWindowsSettings2005, "true/pm", false},
        {"longPathAware", kWindowsSettings2016, "true", true},
    };
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.element);
        const std::optional<Element> element = Find(*manifest, setting.element);
        if (!element) {
            EXPECT_FALSE(setting.required) << "missing";
            continue;
        }
        EXPECT_EQ(element->Attribute("xmlns"), std::string(setting.nameSpace));
        // Windows reads the values in any case; of a list of awareness values, the first
        // one it knows is taken.
        const std::string first = element->text.substr(0, element->text.find(','));
        EXPECT_EQ(Lower(Win32Forms::Widen(first)), Lower(Win32Forms::Widen(setting.value)));
    }

    const std::optional<Element> level = Find(*manifest, "requestedExecutionLevel");
    ASSERT_TRUE(level.has_value());
    EXPECT_EQ(level->Attribute("level"), "asInvoker");
    EXPECT_EQ(level->Attribute("uiAccess").value_or("false"), "false");

    // The versions of Windows it is made and tested for: Windows 10 and 11 share one id.
    // Without it Windows treats the program as one of Windows 8's time.
    const std::optional<Element> compatibility = Find(*manifest, "compatibility");
    ASSERT_TRUE(compatibility.has_value()) << "no compatibility section";
    EXPECT_EQ(compatibility->Attribute("xmlns"),
              std::string("urn:schemas-microsoft-com:compatibility.v1"));
    const std::optional<Element> supported = Find(compatibility->text, "supportedOS");
    ASSERT_TRUE(supported.has_value());
    EXPECT_EQ(supported->Attribute("Id"), "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}");
}

// The headers of the program file, as the loader reads them.
struct ImageHeaders {
    IMAGE_FILE_HEADER file{};
    IMAGE_OPTIONAL_HEADER64 optional{};
};

std::optional<ImageHeaders> HeadersOf(const std::wstring& program) {
    HANDLE file = ::CreateFileW(program.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::vector<unsigned char> start(4096);
    DWORD read = 0;
    const bool ok =
        ::ReadFile(file, start.data(), static_cast<DWORD>(start.size()), &read, nullptr) != FALSE;
    ::CloseHandle(file);
    IMAGE_DOS_HEADER dos{};
    if (!ok || read < sizeof dos) {
        return std::nullopt;
    }
    std::memcpy(&dos, start.data(), sizeof dos);
    const auto at = static_cast<std::size_t>(dos.e_lfanew);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || at + sizeof(DWORD) + sizeof(ImageHeaders) > read) {
        return std::nullopt;
    }
    ImageHeaders headers;
    std::memcpy(&headers.file, start.data() + at + sizeof(DWORD), sizeof headers.file);
    std::memcpy(&headers.optional, start.data() + at + sizeof(DWORD) + sizeof headers.file,
                sizeof headers.optional);
    return headers;
}

TEST(Program, ItsHeadersNameWindows10AndTheTimeOfTheSourcesNotOfTheBuild) {
    const std::optional<ImageHeaders> headers = HeadersOf(ProgramPath());
    ASSERT_TRUE(headers.has_value()) << "no PE headers in the program";
    ASSERT_EQ(headers->optional.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
    EXPECT_EQ(headers->optional.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
    struct Version {
        const char* name;
        WORD major;
        WORD minor;
    };
    const Version versions[] = {
        {"subsystem", headers->optional.MajorSubsystemVersion,
         headers->optional.MinorSubsystemVersion},
        {"operating system", headers->optional.MajorOperatingSystemVersion,
         headers->optional.MinorOperatingSystemVersion},
    };
    for (const Version& version : versions) {
        SCOPED_TRACE(version.name);
        EXPECT_EQ(version.major, 10);
        EXPECT_EQ(version.minor, 0);
    }
    // Two builds of the same commit link the same bytes.
    EXPECT_EQ(headers->file.TimeDateStamp, static_cast<DWORD>(TARNOVEL_TEST_SOURCE_DATE_EPOCH));
}

// ---- The running program ----------------------------------------------------------------

// The file the loader took comctl32.dll from in a process, in lower case; empty where the
// process has none loaded.
std::wstring CommonControlsOf(HANDLE process) {
    std::vector<HMODULE> modules(256);
    DWORD needed = 0;
    if (::EnumProcessModules(process, modules.data(),
                             static_cast<DWORD>(modules.size() * sizeof(HMODULE)),
                             &needed) == FALSE) {
        return {};
    }
    modules.resize(std::min<std::size_t>(modules.size(), needed / sizeof(HMODULE)));
    for (HMODULE module : modules) {
        std::wstring path(MAX_PATH, L'\0');
        path.resize(
            ::GetModuleFileNameExW(process, module, path.data(), static_cast<DWORD>(path.size())));
        path = Lower(path);
        if (path.ends_with(L"\\comctl32.dll")) {
            return path;
        }
    }
    return {};
}

std::wstring SystemDirectory() {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(::GetSystemDirectoryW(path.data(), static_cast<UINT>(path.size())));
    return Lower(path) + L"\\";
}

// Where version 6 lives: the side-by-side store's folder of the common controls 6.0.
void ExpectCommonControls6(const std::wstring& path) {
    EXPECT_NE(path.find(L"\\winsxs\\"), std::wstring::npos) << path;
    EXPECT_NE(path.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.0."),
              std::wstring::npos)
        << path;
    EXPECT_FALSE(path.starts_with(SystemDirectory())) << path;
}

// A program started for the test, ended by the test at the latest when it goes.
class StartedProgram {
  public:
    // The program, with arguments after its name where they are given.
    explicit StartedProgram(const std::wstring& path, const std::wstring& arguments = {}) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        std::wstring commandLine = L"\"" + path + L"\"";
        if (!arguments.empty()) {
            commandLine += L" " + arguments;
        }
        started_ = ::CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                    nullptr, nullptr, &startup, &process_) != FALSE;
    }
    ~StartedProgram() {
        if (started_) {
            if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
                ::TerminateProcess(process_.hProcess, 1);
                ::WaitForSingleObject(process_.hProcess, 10000);
            }
            ::CloseHandle(process_.hThread);
            ::CloseHandle(process_.hProcess);
        }
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    [[nodiscard]] bool Started() const { return started_; }
    [[nodiscard]] HANDLE Process() const { return process_.hProcess; }

    // The program's top-level window of a title, once it shows; null when none came in
    // time.
    [[nodiscard]] HWND WaitForWindow(const std::wstring& title, DWORD milliseconds) const {
        const ULONGLONG end = ::GetTickCount64() + milliseconds;
        for (;;) {
            for (HWND window = ::FindWindowExW(nullptr, nullptr, nullptr, title.c_str());
                 window != nullptr;
                 window = ::FindWindowExW(nullptr, window, nullptr, title.c_str())) {
                DWORD owner = 0;
                ::GetWindowThreadProcessId(window, &owner);
                if (owner == process_.dwProcessId && ::IsWindowVisible(window) != FALSE) {
                    return window;
                }
            }
            if (::GetTickCount64() >= end) {
                return nullptr;
            }
            ::Sleep(100);
        }
    }

  private:
    bool started_ = false;
    PROCESS_INFORMATION process_{};
};

TEST(Program, RunsWithVersion6OfTheCommonControlsFromTheSideBySideStore) {
    // Without a manifest the loader takes the system's copy: the check tells the two apart.
    HMODULE own = ::LoadLibraryW(L"comctl32.dll");
    ASSERT_NE(own, nullptr);
    const std::wstring unmanifested = CommonControlsOf(::GetCurrentProcess());
    EXPECT_TRUE(unmanifested.starts_with(SystemDirectory())) << unmanifested;
    ::FreeLibrary(own);

    const StartedProgram program(ProgramPath());
    ASSERT_TRUE(program.Started()) << "CreateProcess failed: " << ::GetLastError();
    HWND window = program.WaitForWindow(Win32Forms::Widen(forms::Form1::kForm.caption), 30000);
    ASSERT_NE(window, nullptr) << "the program's window did not show";
    const std::wstring loaded = CommonControlsOf(program.Process());
    ASSERT_FALSE(loaded.empty()) << "the program has no comctl32.dll loaded";
    ExpectCommonControls6(loaded);

    // Closed as its close box would, the program ends by itself.
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(::WaitForSingleObject(program.Process(), 10000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    ::GetExitCodeProcess(program.Process(), &exitCode);
    EXPECT_EQ(exitCode, 0U);
}

// The program takes no command line: a file that Explorer's "Open with" hands it, or any
// other argument, is ignored, and the window shows as without them, its box empty.
TEST(Program, IgnoresItsArguments) {
    const StartedProgram program(
        ProgramPath(), L"\"C:\\windows\\notepad.exe\" -platform nosuchplatform -qwindowtitle X");
    ASSERT_TRUE(program.Started()) << "CreateProcess failed: " << ::GetLastError();
    HWND window = program.WaitForWindow(Win32Forms::Widen(forms::Form1::kForm.caption), 30000);
    ASSERT_NE(window, nullptr) << "the program's window did not show";
    // The path box: the first edit control of the window.
    HWND box = ::FindWindowExW(window, nullptr, L"Edit", nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Win32Forms::WindowText(box), L"");
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(::WaitForSingleObject(program.Process(), 10000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    ::GetExitCodeProcess(program.Process(), &exitCode);
    EXPECT_EQ(exitCode, 0U);
}

// A screen reader in another process asks the running program for its information
// dialog's object, which comes across through COM, and hears a dialog named by its title.
TEST(Program, ScreenReadersInAnotherProcessHearTheInformationDialogAsADialog) {
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    const StartedProgram program(ProgramPath());
    ASSERT_TRUE(program.Started()) << "CreateProcess failed: " << ::GetLastError();
    HWND window = program.WaitForWindow(Win32Forms::Widen(forms::Form1::kForm.caption), 30000);
    ASSERT_NE(window, nullptr) << "the program's window did not show";
    ::PostMessageW(window, WM_COMMAND, Form1::CommandId(forms::MenuCommand::Information), 0);
    HWND dialog = program.WaitForWindow(Win32Forms::Widen(forms::frminfo::kForm.caption), 30000);
    ASSERT_NE(dialog, nullptr) << "the information dialog did not show";

    IAccessible* object = nullptr;
    ASSERT_TRUE(SUCCEEDED(::AccessibleObjectFromWindow(dialog, static_cast<DWORD>(OBJID_CLIENT),
                                                       __uuidof(IAccessible),
                                                       reinterpret_cast<void**>(&object))));
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role{};
    EXPECT_EQ(object->get_accRole(self, &role), S_OK);
    EXPECT_EQ(role.vt, VT_I4);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_DIALOG);
    BSTR name = nullptr;
    EXPECT_EQ(object->get_accName(self, &name), S_OK);
    EXPECT_EQ(std::wstring(name != nullptr ? name : L""), L"Information");
    ::SysFreeString(name);
    object->Release();

    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(::WaitForSingleObject(program.Process(), 10000), WAIT_OBJECT_0);
    ::CoUninitialize();
}

}  // namespace
