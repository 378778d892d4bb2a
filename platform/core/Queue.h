#pragma once

#include <functional>
#include <memory>
#include <string>

namespace core {

// A dispatch queue: the main queue (the main run loop), a serial queue (one
// thread, FIFO) or a global concurrent queue (a small shared pool).
class Queue : public std::enable_shared_from_this<Queue> {
  public:
    enum class Priority { Low, Default, High, Background };
    using Task = std::function<void()>;

    static std::shared_ptr<Queue> main();
    static std::shared_ptr<Queue> serial(std::string label);
    static std::shared_ptr<Queue> global(Priority priority = Priority::Default);

    virtual ~Queue() = default;
    virtual void async(Task task) = 0;
    // Runs the task on the queue and waits for it; runs it in place when
    // called from the queue itself (instead of deadlocking).
    virtual void sync(Task task);
    // Runs the task after `seconds` on the process clock.
    void after(double seconds, Task task);
    virtual bool isCurrent() const = 0;
    const std::string& label() const { return label_; }

  protected:
    explicit Queue(std::string label) : label_(std::move(label)) {}

  private:
    std::string label_;
};

// Runs `task` on a new detached thread, counted as background work until it
// returns (see BackgroundWork).
struct Thread {
    static void detach(std::function<void()> task, const std::string& name = {});
};

} // namespace core
