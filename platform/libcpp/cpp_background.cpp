#include "libcpp/cpp_background.h"

#include "libcpp/cpp_system.h"

#include <chrono>

#include <pthread.h>

namespace {

/// Tells the processor that this thread is waiting on memory that another one writes.
inline void pauseBriefly()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace

cppBackgroundThread& cppBackgroundThread::start()
{
    // Never destroyed: the thread may still be at work while the process ends.
    return *new cppBackgroundThread;
}

cppBackgroundThread::cppBackgroundThread()
{
    pthread_t thread;
    {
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
        m_tasks[(m_first + m_count) % m_tasks.size()] = std::move(task);
        ++m_count;
    }
    // Costs no system call while the thread is still looking for work.
    m_wake.notify_one();
    return true;
}

void* cppBackgroundThread::serve(void* self)
{
    auto& worker = *static_cast<cppBackgroundThread*>(self);
    for (;;) {
        worker.lookForWork();
        std::unique_lock lock(worker.m_mutex);
        worker.m_wake.wait(lock, [&] { return worker.m_count != 0; });
        const Task task = std::move(worker.m_tasks[worker.m_first]);
        worker.m_tasks[worker.m_first] = nullptr;
        worker.m_first = (worker.m_first + 1) % worker.m_tasks.size();
        --worker.m_count;
        lock.unlock();
        task();
    }
}

/// Tasks may come every few hundred microseconds. Waking a sleeping thread for each would cost the caller a
/// system call every time, and the task would start late; so the thread looks for the next one for a while
/// before it sleeps.
void cppBackgroundThread::lookForWork() const
{
    using Clock = std::chrono::steady_clock;
    constexpr auto patience = std::chrono::milliseconds(1);
    const auto until = Clock::now() + patience;
    while (m_count.load(std::memory_order_relaxed) == 0) {
        for (int pause = 0; pause < 64; ++pause)
            pauseBriefly();
        if (Clock::now() > until)
            return;
    }
}
