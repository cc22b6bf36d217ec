// Loading on Windows.
#include <windows.h>

#include <system_error>

#include "FileLoader.h"

namespace tarnovel::detail {

bool ScanBuffer::Allocate(std::size_t capacity) {
    Release();
    if (capacity == 0) {
        return true;
    }
    void* memory = VirtualAlloc(nullptr, capacity, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (memory == nullptr) {
        return false;
    }
    data_ = static_cast<char*>(memory);
    capacity_ = capacity;
    return true;
}

void ScanBuffer::Release() noexcept {
    if (data_ != nullptr) {
        VirtualFree(data_, 0, MEM_RELEASE);
    }
    data_ = nullptr;
    capacity_ = size_ = 0;
}

namespace {

std::wstring Widen(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
    return wide;
}

std::string SystemReason(DWORD error) {
    std::string reason = std::system_category().message(static_cast<int>(error));
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == '.' || reason.back() == ' ')) {
        reason.pop_back();
    }
    return reason;
}

}  // namespace

namespace {

ReadOutcome ReadSome(void* file, char* buffer, std::size_t count) {
    DWORD got = 0;
    if (!ReadFile(static_cast<HANDLE>(file), buffer, static_cast<DWORD>(count), &got, nullptr)) {
        return {0, SystemReason(GetLastError())};
    }
    return {got, std::nullopt};
}

}  // namespace

LoadResult LoadWholeFile(std::string_view path) {
    LoadResult result;
    const std::wstring widePath = Widen(path);
    HANDLE file = CreateFileW(widePath.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        result.failure = LoadFailure{LoadStep::Open, SystemReason(GetLastError())};
        return result;
    }
    LARGE_INTEGER length{};
    if (GetFileType(file) != FILE_TYPE_DISK) {
        result.failure = LoadFailure{LoadStep::NotRegular, {}};
    } else if (!GetFileSizeEx(file, &length)) {
        result.failure = LoadFailure{LoadStep::Open, SystemReason(GetLastError())};
    } else {
        result.failure =
            ReadToEnd(result.content, static_cast<std::size_t>(length.QuadPart), ReadSome, file);
    }
    CloseHandle(file);
    return result;
}

}  // namespace tarnovel::detail
