#pragma once

#include <filesystem>
#include <optional>

// What a run leaves for the next one to see of its time: the dates the app
// stored in its defaults (an award's day, a rating question's). The latest
// of them is no earlier than the moment the last run that stored one got to.
class LastRunDate {
  public:
    // The latest date in the defaults file at `path`, in seconds since 1970;
    // nullopt when it holds none or is no JSON object.
    static std::optional<double> in(const std::filesystem::path& defaultsFile);
};
