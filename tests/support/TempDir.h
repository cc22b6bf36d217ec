// A directory of its own per test, removed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace tarnovel::testing {

// Owns its directory, so it cannot be copied: two destructors would remove the same path.
class TempDir {
  public:
    TempDir() {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() /
                ("tarnovel-test-" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        // Taking the error code keeps remove_all from reporting a failure by an exception, which
        // would end the program if it left a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

    std::filesystem::path Write(const std::string& name, std::string_view bytes) const {
        // Going through u8string reads the name as UTF-8 on every platform, not in the Windows
        // code page.
        const std::filesystem::path file =
            path_ / std::filesystem::path(std::u8string(name.begin(), name.end()));
        // Binary mode keeps Windows from turning \n into \r\n.
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace tarnovel::testing
