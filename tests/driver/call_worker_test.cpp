// A call on the worker thread is always waited for to its end: it works on
// the caller's objects, so nothing may leave it running behind.
#include "app/call_worker.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(CallWorker, WaitsForTheCallToItsEndWhateverThrows)
{
    struct Case {
        const char *title;
        bool callThrows;
        bool waitingThrows;
        const char *thrown; // what run() throws, or nullptr
    } cases[] = {
        {"nothing throws", false, false, nullptr},
        {"the call throws", true, false, "call"},
        {"the waiting side throws", false, true, "waiting"},
        {"both throw: the call's stands", true, true, "call"},
    };
    CallWorker worker;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        std::atomic<bool> ended{false};
        int waits = 0;
        const auto call = [&] {
            std::this_thread::sleep_for(300ms);
            ended = true;
            if (c.callThrows)
                throw std::runtime_error("call");
        };
        const auto whileWaiting = [&] {
            ++waits;
            if (c.waitingThrows)
                throw std::runtime_error("waiting");
        };
        std::string thrown;
        try {
            worker.run(call, whileWaiting, 5ms);
        } catch (const std::runtime_error &error) {
            thrown = error.what();
        }
        EXPECT_TRUE(ended);
        EXPECT_EQ(thrown, c.thrown ? c.thrown : "");
        // The caller went on with its own work while the call ran; after a
        // throw, no more of it.
        if (c.waitingThrows)
            EXPECT_EQ(waits, 1);
        else
            EXPECT_GE(waits, 1);
    }
}

TEST(CallWorker, ASecondCallWhileOneRunsIsRefused)
{
    CallWorker worker;
    bool refused = false;
    bool secondRan = false;
    worker.run([] { std::this_thread::sleep_for(100ms); },
               [&] {
                   if (refused)
                       return;
                   try {
                       worker.run([&] { secondRan = true; }, {}, 5ms);
                   } catch (const std::logic_error &) {
                       refused = true;
                   }
               },
               5ms);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(secondRan);
    // The worker takes the next call once the first has returned.
    bool thirdRan = false;
    worker.run([&] { thirdRan = true; }, {}, 5ms);
    EXPECT_TRUE(thirdRan);
}

} // namespace
