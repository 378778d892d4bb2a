#pragma once

#include "platform/ui/TouchDriver.h"

#include <string>

// What a script line touches: a view by outlet name, by the text it shows,
// by tag, a control by the action it sends, or a button by its image.
struct ScriptTarget {
    enum class Kind { Outlet, Text, Tag, Action, Image };
    Kind kind = Kind::Outlet;
    std::string name; // outlet name, text, action selector or image name
    int tag = 0;

    // As written in a script: OUTLET, "text", #tag, action:SELECTOR or image:NAME.
    std::string describe() const;
};

// One line of a host script.
struct ScriptCommand {
    enum class Action {
        Tap,
        Press,
        Swipe,
        Wait,
        Screenshot,
        ExpectToast,
        Background,
        Foreground,
        Install,
        Answer
    };
    Action action = Action::Wait;
    ScriptTarget target;                           // tap, press, swipe
    double seconds = 0;                            // press, wait
    ui::Direction direction = ui::Direction::Left; // swipe
    std::string text;  // screenshot file name, expected toast text, URL scheme, answering service
    std::string value; // answer: what the service answers next
    int line = 0;      // 1-based line in the script
};
