/*
 * Gives each test a fresh folder under the system's temporary directory and removes it, with its
 * contents, when the TempFolder is destroyed. Tests use its file paths, a sorted listing, and
 * whole-file reads and writes in binary.
 */
#pragma once
// A fresh folder for one test's files, removed with everything in it afterwards.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <string>
#include <vector>

class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "vellomar-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    // No copies, so only one object removes the folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

    // The names of everything in the folder, sorted.
    std::string listing() const { return listingOf(path_); }
    // Names are sorted because the directory's order is unspecified. Each is followed by ';', so
    // files a and b give "a;b;", and an empty folder gives nothing.
    static std::string listingOf(const std::filesystem::path& folder)
    {
        std::string names;
        std::vector<std::string> sorted;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            sorted.push_back(entry.path().filename().string());
        std::sort(sorted.begin(), sorted.end());
        for (const std::string& name : sorted)
            names += name + ";";
        return names;
    }

private:
    std::filesystem::path path_;
};

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    // Creates or truncates the file, then writes the bytes unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
}
