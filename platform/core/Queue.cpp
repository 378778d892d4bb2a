#include "platform/core/Queue.h"

#include "platform/core/BackgroundWork.h"
#include "platform/core/RunLoop.h"
#include "platform/core/WorkerThreads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <future>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

namespace core {

namespace {

thread_local const Queue* tCurrentQueue = nullptr;

// VELNORIT_WORKER_DELAY_MS holds every queue task and detached worker back
// before it starts, as a loaded machine may: a way to check that results do
// not depend on how fast workers are.
void delayAsOnALoadedMachine() {
    static const int ms = [] {
        const char* env = std::getenv("VELNORIT_WORKER_DELAY_MS");
        return env ? std::clamp(std::atoi(env), 0, 10000) : 0;
    }();
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class MainQueue : public Queue {
  public:
    MainQueue() : Queue("com.apple.main-thread") {}
    void async(Task task) override { RunLoop::main().post(std::move(task)); }
    bool isCurrent() const override { return RunLoop::main().isMainThread(); }
};

// Tasks and the worker threads that drain them; shared with the threads so
// a queue dropped by its owner still finishes what it was given.
struct Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Queue::Task> tasks;
    bool closing = false;
    int running = 0; // tasks taken and not yet finished
    const Queue* owner = nullptr;

    void loop() {
        tCurrentQueue = owner;
        for (;;) {
            Queue::Task task;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return closing || !tasks.empty(); });
                if (tasks.empty()) return;
                task = std::move(tasks.front());
                tasks.pop_front();
                ++running;
            }
            delayAsOnALoadedMachine();
            task();
            {
                std::lock_guard lock(mutex);
                --running;
            }
            BackgroundWork::end();
        }
    }
    void push(Queue::Task task) {
        // Counted from queueing to the end of its run.
        BackgroundWork::begin();
        {
            std::lock_guard lock(mutex);
            tasks.push_back(std::move(task));
        }
        wake.notify_one();
    }
    void close() {
        {
            std::lock_guard lock(mutex);
            closing = true;
        }
        wake.notify_all();
    }
    // Closed with nothing left to run: its threads return soon.
    bool ending() {
        std::lock_guard lock(mutex);
        return closing && tasks.empty() && running == 0;
    }
};

class ThreadQueue : public Queue {
  public:
    // A pool lives as long as the process; a serial queue's thread ends
    // once the queue is dropped and its tasks are done.
    enum class Life { Process, Owner };
    ThreadQueue(std::string label, int threads, Life life)
        : Queue(std::move(label)), worker_(std::make_shared<Worker>()) {
        worker_->owner = this;
        for (int i = 0; i < threads; ++i) {
            if (life == Life::Owner)
                WorkerThreads::start([w = worker_] { w->loop(); }, [w = worker_] { return w->ending(); });
            else
                std::thread([w = worker_] { w->loop(); }).detach();
        }
    }
    ~ThreadQueue() override { worker_->close(); }
    void async(Task task) override { worker_->push(std::move(task)); }
    bool isCurrent() const override { return tCurrentQueue == this; }

  private:
    std::shared_ptr<Worker> worker_;
};

} // namespace

std::shared_ptr<Queue> Queue::main() {
    static auto* queue = new std::shared_ptr<Queue>(std::make_shared<MainQueue>());
    return *queue;
}

std::shared_ptr<Queue> Queue::serial(std::string label) {
    return std::make_shared<ThreadQueue>(std::move(label), 1, ThreadQueue::Life::Owner);
}

std::shared_ptr<Queue> Queue::global(Priority priority) {
    // Process-wide pools, never torn down.
    static auto* pools = new std::vector<std::shared_ptr<Queue>>{
        std::make_shared<ThreadQueue>("com.apple.root.low-priority", 2, ThreadQueue::Life::Process),
        std::make_shared<ThreadQueue>("com.apple.root.default-priority", 4, ThreadQueue::Life::Process),
        std::make_shared<ThreadQueue>("com.apple.root.high-priority", 4, ThreadQueue::Life::Process),
        std::make_shared<ThreadQueue>("com.apple.root.background-priority", 1, ThreadQueue::Life::Process),
    };
    return (*pools)[static_cast<size_t>(priority)];
}

void Queue::sync(Task task) {
    if (isCurrent()) {
        task();
        return;
    }
    std::promise<void> done;
    async([&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

void Queue::after(double seconds, Task task) {
    if (this == main().get()) {
        RunLoop::main().after(seconds, std::move(task), RunLoopMode::Common);
        return;
    }
    // Delays are measured on the process clock, which the main loop keeps.
    auto self = shared_from_this();
    RunLoop::main().after(
        seconds, [self, task = std::move(task)]() mutable { self->async(std::move(task)); },
        RunLoopMode::Common);
}

void Thread::detach(std::function<void()> task, const std::string& name) {
    BackgroundWork::begin();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    WorkerThreads::start(
        [task = std::move(task), name, finished] {
            // Linux keeps 15 characters of a thread's name.
            if (!name.empty()) pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
            delayAsOnALoadedMachine();
            task();
            // Set before the count drops, so a process that saw no work left joins it.
            finished->store(true);
            BackgroundWork::end();
        },
        [finished] { return finished->load(); });
}

} // namespace core
