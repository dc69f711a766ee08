#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

// Runs blocking calls on a thread of its own, one at a time, while the
// calling thread goes on with small work of its own (pumping the window)
// until the call has returned. The client library takes one call at a time
// on a connection, so while a call runs the calling thread must leave alone
// everything the call uses.
class CallWorker {
public:
    CallWorker() = default;
    ~CallWorker();
    CallWorker(const CallWorker &) = delete;
    CallWorker &operator=(const CallWorker &) = delete;

    // Runs call on the worker thread and returns once it has, rethrowing
    // what it threw. Meanwhile whileWaiting runs here at least every `every`.
    // A call cannot be left behind (it works on the caller's objects): should
    // whileWaiting throw, it runs no more, the call is still waited for, and
    // the call's own exception, or else whileWaiting's, is thrown after it.
    void run(const std::function<void()> &call, const std::function<void()> &whileWaiting,
             std::chrono::milliseconds every);

private:
    void serve();

    std::mutex m_mutex;
    std::condition_variable m_wakeWorker;
    std::condition_variable m_wakeCaller;
    const std::function<void()> *m_call = nullptr;
    bool m_finished = false;
    bool m_stopping = false;
    std::exception_ptr m_error;
    std::thread m_thread; // started by the first call
};
