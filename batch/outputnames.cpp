#include "batch/outputnames.h"

#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace {

// Where a write to path lands: its links followed, even to a file not made
// yet, and the rest of the path made absolute and plain.
std::filesystem::path landingPlace(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path target = std::filesystem::absolute(platformWriteTarget(path.c_str()), error);
    const std::filesystem::path place = std::filesystem::weakly_canonical(target, error);
    return error ? target.lexically_normal() : place;
}

}  // namespace

bool namesSameFile(const std::string& a, const std::string& b)
{
    std::error_code missing;
    return std::filesystem::equivalent(a, b, missing) || landingPlace(a) == landingPlace(b);
}

std::string nameInFolder(const std::string& path, const std::string& folder)
{
    const std::filesystem::path place = landingPlace(path);
    return place.parent_path() == landingPlace(folder) ? place.filename().string() : std::string();
}

std::string sharedOutputFile(const std::vector<NamedOutput>& outputs)
{
    for (std::size_t k = 0; k < outputs.size(); ++k)
        for (std::size_t m = k + 1; m < outputs.size(); ++m)
            if (!outputs[k].path.empty() && !outputs[m].path.empty() && namesSameFile(outputs[k].path, outputs[m].path))
                return outputs[k].option + " and " + outputs[m].option + " name the same file " + outputs[m].path;
    return "";
}
