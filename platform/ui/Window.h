#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace ui {

class ViewController;

// The top of a view tree on the screen. Its coordinates are the screen's.
class Window : public View {
  public:
    Window();
    explicit Window(const Rect& frame);
    static std::shared_ptr<Window> make(const Rect& frame);
    // A window covering the main screen.
    static std::shared_ptr<Window> makeFullScreen();
    std::string className() const override { return "Window"; }

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    // Shows the controller's view over the whole window (replacing the previous root's).
    void setRootViewController(const std::shared_ptr<ViewController>& vc);

    // Makes this the application's key window and shows it.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    double windowLevel() const { return level_; }
    void setWindowLevel(double level) { level_ = level; }

    std::shared_ptr<Window> window() const override;
    Responder* nextResponder() const override;

  private:
    std::shared_ptr<ViewController> root_;
    double level_ = 0;
};

} // namespace ui
