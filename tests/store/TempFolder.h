/*
 * Gives a test its own folder on disk, with helpers that write and read whole files in it as raw
 * bytes. The folder lives exactly as long as the object.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tolvena-test-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so the real name is in pattern only
        // after this call.
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
        }
        path_ = pattern;
    }
    ~TempFolder() {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // Two copies would both remove the same folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    void Write(const std::string& name, const std::string& text) const {
        std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::string Read(const std::string& name) const { return ReadFile(path_ / name); }

    // A file that cannot be opened reads as an empty string.
    static std::string ReadFile(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

  private:
    std::filesystem::path path_;
};
