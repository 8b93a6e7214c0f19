/*
 * Runs posted tasks on one detached thread. They wait in a ring that the mutex guards: `post`
 * fills the slot behind the last, `serve` empties the one at `m_first`.
 */
#include "libcpp/cpp_background.h"

#include "libcpp/cpp_system.h"

#include <pthread.h>

cppBackgroundThread& cppBackgroundThread::start()
{
    // Never destroyed: the thread may still be at work while the process ends.
    return *new cppBackgroundThread;
}

cppBackgroundThread::cppBackgroundThread()
{
    pthread_t thread;
    {
        // A new thread inherits its creator's signal mask, so the hold spans the creation.
        const cppSignalsHeld held;
        m_running = pthread_create(&thread, nullptr, &cppBackgroundThread::serve, this) == 0;
    }
    if (m_running)
        pthread_detach(thread);
}

bool cppBackgroundThread::post(Task task)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_running || m_count == m_tasks.size())
            return false;
        // The index wraps: with 64 slots, `m_first` 62 and `m_count` 3, the task goes to slot 1.
        m_tasks[(m_first + m_count) % m_tasks.size()] = std::move(task);
        ++m_count;
    }
    m_wake.notify_one();
    return true;
}

void* cppBackgroundThread::serve(void* self)
{
    auto& worker = *static_cast<cppBackgroundThread*>(self);
    for (;;) {
        std::unique_lock lock(worker.m_mutex);
        worker.m_wake.wait(lock, [&] { return worker.m_count != 0; });
        const Task task = std::move(worker.m_tasks[worker.m_first]);
        worker.m_tasks[worker.m_first] = nullptr;
        worker.m_first = (worker.m_first + 1) % worker.m_tasks.size();
        --worker.m_count;
        // Released before the task runs, so that `post` need not wait for it.
        lock.unlock();
        task();
    }
}
