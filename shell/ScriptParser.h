#pragma once

#include "shell/ScriptCommand.h"

#include <string>
#include <vector>

// Reads the host's line-based scripts:
//   tap TARGET              press TARGET SECONDS      swipe TARGET left|right|up|down
//   wait SECONDS            screenshot NAME.png       expect-toast "text"
//   background              foreground                (the user leaves the app, comes back)
// TARGET is an outlet name, "a shown text", #tag or action:SELECTOR (a
// control that sends that action, e.g. action:FunnyVelnoritAction:). Blank lines and lines
// starting with '#' are skipped. Quoted texts take \" and \\ escapes.
class ScriptParser {
  public:
    struct Result {
        std::vector<ScriptCommand> commands;
        std::vector<std::string> errors; // "line N: why", one per bad line
        bool ok() const { return errors.empty(); }
    };

    static Result parse(const std::string& text);
};
