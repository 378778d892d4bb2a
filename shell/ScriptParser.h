#pragma once

#include "shell/ScriptCommand.h"

#include <string>
#include <vector>

// Reads the host's line-based scripts:
//   tap TARGET              press TARGET SECONDS      swipe TARGET left|right|up|down
//   wait SECONDS            screenshot NAME.png       expect-toast "text"
//   background              foreground                (the user leaves the app, comes back)
//   install SCHEME          (an app answering SCHEME:// is now on the device, e.g. one installed
//                           from an offer's page while the user was away)
//   answer wechat CODE      what the outside services answer from now on: WeChat's error code
//   answer qq "RESULT"      (0 sent, -2 cancelled, -1 failed), QQ's result text ("0" sent, "-4"
//   answer share STATUS     cancelled, "-1" failed), the share's HTTP status (200 a success) and
//   answer update NO|URL    the update check (none, or a new version at the http(s) URL)
//   type "text"             (typed on the keyboard into the text view that has the focus)
// TARGET is an outlet name, "a shown text", #tag, action:SELECTOR (a
// control that sends that action, e.g. action:FunnyVelnoritAction:) or
// image:NAME (a button showing that image, e.g. image:WX_friend_btn1). Blank lines and lines
// starting with '#' are skipped. Quoted texts take the escapes \n (a new
// line), \t (a tab), \" and \\; a backslash before anything else is an error.
class ScriptParser {
  public:
    struct Result {
        std::vector<ScriptCommand> commands;
        std::vector<std::string> errors; // "line N: why", one per bad line
        bool ok() const { return errors.empty(); }
    };

    static Result parse(const std::string& text);
};

// `text` in quotes as a script writes it, escapes and all.
std::string scriptQuoted(const std::string& text);
