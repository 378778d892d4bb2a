/*
 * Declares the process-wide Device record that current() returns. It holds the system version,
 * name, model, idiom and orientation, with defaults that reset() restores by assigning a fresh
 * instance.
 */
#pragma once

#include <string>

namespace ui {

enum class UserInterfaceIdiom { Phone, Pad };
enum class DeviceOrientation {
    Unknown,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    FaceUp,
    FaceDown
};

// The device the app runs on; every field settable for tests and the shell.
class Device {
  public:
    // One static instance is shared by all callers, so a change made through it is seen everywhere
    // until reset().
    static Device& current();

    const std::string& systemVersion() const { return systemVersion_; }
    void setSystemVersion(const std::string& v) { systemVersion_ = v; }
    // systemVersion read as a number ("7.0.4" -> 7.0).
    double systemVersionNumber() const;
    // The system name has no setter, so it always keeps its default.
    const std::string& systemName() const { return systemName_; }
    const std::string& model() const { return model_; }
    void setModel(const std::string& m) { model_ = m; }
    const std::string& name() const { return name_; }
    void setName(const std::string& n) { name_ = n; }
    UserInterfaceIdiom userInterfaceIdiom() const { return idiom_; }
    void setUserInterfaceIdiom(UserInterfaceIdiom i) { idiom_ = i; }
    DeviceOrientation orientation() const { return orientation_; }
    void setOrientation(DeviceOrientation o) { orientation_ = o; }
    void reset();

  private:
    std::string systemVersion_ = "7.0";
    std::string systemName_ = "iPhone OS";
    std::string model_ = "iPhone";
    std::string name_ = "iPhone";
    UserInterfaceIdiom idiom_ = UserInterfaceIdiom::Phone;
    DeviceOrientation orientation_ = DeviceOrientation::Portrait;
};

} // namespace ui
