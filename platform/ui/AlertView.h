#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class AlertView;
class Button;
class Label;

// Told about an alert's buttons; every call has a default.
class AlertViewDelegate {
  public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView&, int /*buttonIndex*/) {}
    virtual void alertViewCancel(AlertView&) {}
    virtual void willPresentAlertView(AlertView&) {}
    virtual void didPresentAlertView(AlertView&) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView&, int) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, int) {}
};

// A modal message with buttons. `show` puts it over everything in the key
// window, within the screen: a message too long for it scrolls, a title of
// more than three lines is cut. A button press tells the delegate its index
// (the cancel button is 0 when there is one, the others follow in order)
// and dismisses the alert.
class AlertView : public View {
  public:
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
              std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});
    static std::shared_ptr<AlertView> make(std::string title, std::string message,
                                           std::weak_ptr<AlertViewDelegate> delegate,
                                           std::optional<std::string> cancelButtonTitle,
                                           std::vector<std::string> otherButtonTitles = {});
    std::string className() const override { return "AlertView"; }

    const std::string& title() const { return title_; }
    void setTitle(const std::string& t) { title_ = t; }
    const std::string& message() const { return message_; }
    void setMessage(const std::string& m) { message_ = m; }
    TextAlignment messageAlignment() const { return messageAlignment_; }
    void setMessageAlignment(TextAlignment a) { messageAlignment_ = a; }
    void setDelegate(std::weak_ptr<AlertViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }

    int addButtonWithTitle(const std::string& title);
    int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int indexOfButtonTitle(const std::string& title) const; // -1 when absent
    int cancelButtonIndex() const { return cancelIndex_; }
    int firstOtherButtonIndex() const;

    void show();
    bool isVisible() const { return visible_; }
    // Presses a button as the user would: the delegate hears the click, then
    // the alert goes away.
    void clickButtonAtIndex(int index);
    // Dismisses without a click (only the dismiss callbacks run).
    void dismissWithClickedButtonIndex(int index, bool animated);

    // The alerts on screen now, oldest first.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();
    std::shared_ptr<View> box() const { return box_; }

  private:
    void build();
    bool buttonsSideBySide() const;
    double buttonsHeight() const;
    void placeMessage(const std::shared_ptr<Label>& message, double y, double room);
    double addButtons(double y);
    std::string title_, message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> buttons_;
    int cancelIndex_ = -1;
    TextAlignment messageAlignment_ = TextAlignment::Center;
    bool visible_ = false;
    std::shared_ptr<View> box_;
};

} // namespace ui
