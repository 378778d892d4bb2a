#pragma once

#include <string>

// An online parameter read as a switch, the way a text's boolValue reads.
class OnlineSwitch {
  public:
    // On when the parameter's first character after blanks, a sign and
    // leading zeros is "Y", "y", "T", "t" or a digit 1-9. Absent is off.
    static bool isOn(const std::string& name);
};
