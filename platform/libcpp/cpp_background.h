// Work done on the side by a thread of the process's own, so that the thread that asks for it need not wait.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

/// A thread that does small tasks one after the other, in the order given. It is for work that only saves
/// time, so a task that finds the queue full is not taken, and the caller does without it or does it itself.
///
/// The thread takes no signals: a handler that removes the files being written must run on a thread that
/// stops writing while it runs. It is never stopped, so a task must own what it uses.
class cppBackgroundThread {
public:
    using Task = std::function<void()>;

    /// Starts a thread that lives as long as the process.
    static cppBackgroundThread& start();

    cppBackgroundThread(const cppBackgroundThread&) = delete;
    cppBackgroundThread& operator=(const cppBackgroundThread&) = delete;

    /// Whether the task was taken; it is not when the queue is full or the thread could not start.
    bool post(Task task);

private:
    cppBackgroundThread();
    ~cppBackgroundThread() = default;

    static void* serve(void* self);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::array<Task, 64> m_tasks;
    size_t m_first = 0;
    size_t m_count = 0;
    bool m_running = false;
};
