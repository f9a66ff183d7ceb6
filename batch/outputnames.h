#pragma once
#include <string>
#include <vector>

// An output file as the user named it, with its option.
struct NamedOutput {
    std::string option;
    std::string path;
};

// Whether two paths name one file once links are followed: the same place,
// or one file reached by two names (a hard link, /dev/stdout and /dev/fd/1).
bool namesSameFile(const std::string& a, const std::string& b);

// The name under which a write to path lands in folder, once links are
// followed; empty when it lands elsewhere.
std::string nameInFolder(const std::string& path, const std::string& folder);

// The refusal when two of the outputs (those with a path) name one file,
// one of them would overwrite the other: "--csv and --output name the same
// file PATH". Empty when every output has a file of its own.
std::string sharedOutputFile(const std::vector<NamedOutput>& outputs);
