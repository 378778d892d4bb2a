#pragma once

#include "platform/ui/Geometry.h"
#include "shell/ScriptCommand.h"
#include "shell/ScriptRunner.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace render {
class Surface;
}

namespace windowtest {

// The app as the headless host runs it (`--headless --fast --mic FILE`),
// inside the test: launched through its entry on the manual clock in the
// process home, with a sound file as the microphone, stepped through script
// commands by the host's script runner.
class HeadlessApp {
  public:
    explicit HeadlessApp(const std::filesystem::path& outDir);

    // False with `error` when the sound file cannot be read or the launch fails.
    bool launch(const std::filesystem::path& microphone, std::string& error);
    // Where a touch of `command` lands, in screen points, before it is run;
    // nullopt when its view is not on the screen.
    std::optional<ui::Point> touchPoint(const ScriptCommand& command) const;
    bool step(const ScriptCommand& command);
    // Failures the runner reported.
    const std::vector<std::string>& errors() const { return errors_; }

  private:
    ScriptRunner runner_;
    std::vector<std::string> errors_;
};

} // namespace windowtest
