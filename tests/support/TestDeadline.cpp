// Linked into every test program: a thread of its own, which nothing the test holds can stop, fails the
// row that is running when the test's time runs out, a little before CTest's time-out would end the
// program without a word of where it was. cmake/QuorvaneTest.cmake sets QUORVANE_TEST_DEADLINE (seconds);
// a test run by hand has none.
#include <QtGlobal>
#include <QtTest>

#include <chrono>
#include <thread>

namespace {

struct TestDeadline {
    TestDeadline()
    {
        bool ok = false;
        const int seconds = qEnvironmentVariableIntValue("QUORVANE_TEST_DEADLINE", &ok);
        if (!ok || seconds <= 0)
            return;
        std::thread([seconds] {
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            // QtTest's message handler says this as the running row's failure, as it does its own
            // watchdog's; the row is named here too, for a test that handles messages itself.
            const char *function = QTest::currentTestFunction();
            const char *tag = QTest::currentDataTag();
            qFatal("%s(%s) did not end: the test ran out of its time (%d s)", function ? function : "no function",
                   tag ? tag : "", seconds);
        }).detach();
    }
};

const TestDeadline deadline;

} // namespace
