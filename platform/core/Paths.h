#pragma once

#include <filesystem>
#include <string>

namespace core {

// The app's home folder (its sandbox) and the standard folders inside it.
// The host picks the home: `--home`, env VELNORIT_HOME, or
// $XDG_DATA_HOME/velnorit (~/.local/share/velnorit).
class Paths {
public:
    static void setHome(const std::filesystem::path& home);
    static std::filesystem::path home();
    static std::filesystem::path documents(); // home/Documents
    static std::filesystem::path library();   // home/Library
    static std::filesystem::path caches();    // home/Library/Caches
    static std::filesystem::path preferences(); // home/Library/Preferences
    static std::filesystem::path tmp();       // home/tmp
    // Creates the home and its standard folders.
    static bool ensureStandardFolders();
    // The home chosen from the environment when none was set.
    static std::filesystem::path defaultHome();

    // Joins a last path piece; refuses "", "." and "..", and pieces holding a
    // separator, so outside names cannot walk out of `dir`.
    static bool joinPiece(const std::filesystem::path& dir, const std::string& piece, std::filesystem::path& out);
};

} // namespace core
