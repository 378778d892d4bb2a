#pragma once

#include <string>

// The app's texts in the user's language, from the main bundle's strings table.
class Localized {
  public:
    // The text for `key`; the key itself when the table has none.
    static std::string text(const std::string& key);
};
