#pragma once

#include <string>

// Addresses taken from online parameters and servers are loaded or opened
// only when they are web addresses.
class WebAddress {
  public:
    // Whether `url` has the scheme http or https.
    static bool isWeb(const std::string& url);
    // Opens a web address with the system's URL opener; false (and nothing
    // opened) for any other text or when it could not be opened.
    static bool open(const std::string& url);
};
