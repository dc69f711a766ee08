/*
 * Hands one blocking call at a time to a thread started on first use, and waits for it while
 * running a periodic callback. run and serve share the call pointer, the finished flag and the
 * error under one mutex: one condition variable wakes the worker, the other wakes the caller. The
 * destructor sets the stop flag and joins the thread.
 */
#include "app/call_worker.h"

#include <stdexcept>

CallWorker::~CallWorker()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wakeWorker.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CallWorker::run(const std::function<void()> &call, const std::function<void()> &whileWaiting,
                     std::chrono::milliseconds every)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Something whileWaiting did (an event handler) must not start a second
    // call on the connection the first one holds.
    if (m_call)
        throw std::logic_error("a call is already running on the worker thread");
    if (!m_thread.joinable())
        m_thread = std::thread([this] { serve(); });
    m_call = &call;
    m_finished = false;
    m_error = nullptr;
    m_wakeWorker.notify_one();
    std::exception_ptr waitingFailed;
    // wait_for returns false on each timeout while m_finished is unset, so whileWaiting runs about
    // every `every`; the lock is dropped around it so the worker can store its result meanwhile.
    while (!m_wakeCaller.wait_for(lock, every, [this] { return m_finished; })) {
        if (!whileWaiting || waitingFailed)
            continue;
        lock.unlock();
        try {
            whileWaiting();
        } catch (...) {
            waitingFailed = std::current_exception();
        }
        lock.lock();
    }
    m_call = nullptr;
    const std::exception_ptr error = m_error;
    m_error = nullptr;
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
    if (waitingFailed)
        std::rethrow_exception(waitingFailed);
}

void CallWorker::serve()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // m_finished keeps a finished call from running twice when the worker loops back before
        // run has cleared m_call.
        m_wakeWorker.wait(lock, [this] { return m_stopping || (m_call && !m_finished); });
        if (m_stopping)
            return;
        // The reference stays valid because run does not return, or clear m_call, until m_finished
        // is set below.
        const std::function<void()> &call = *m_call;
        lock.unlock();
        std::exception_ptr error;
        try {
            call();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        m_error = error;
        m_finished = true;
        m_wakeCaller.notify_one();
    }
}
