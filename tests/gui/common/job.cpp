// The one way windows run engine work: results, reports and progress come back on the window
// thread, in order; pause holds everything; stop and destruction leave nothing running.
#include "gui/common/job.h"

#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>
#include <semaphore>
#include <string>
#include <vector>

using namespace vantorel;
using vantorel::gui::Job;

namespace {

// Lets a test hold the worker at a known point.
struct Gate {
    std::binary_semaphore open{0};
    std::atomic<bool> reached{false};
    void wait() {
        reached = true;
        open.acquire();
    }
};

}  // namespace

class JobTest : public QObject {
    Q_OBJECT
private slots:
    void resultReportsAndProgressArriveInOrderOnTheWindowThread() {
        Job job;
        std::vector<std::pair<qint64, qint64>> seen;
        connect(&job, &Job::progressed, this, [&](qint64 d, qint64 t) { seen.emplace_back(d, t); });
        std::vector<int> reports;
        bool reportsOnWindowThread = true;
        std::optional<std::string> result;
        QThread* window = QThread::currentThread();
        int reportsBeforeDone = -1;
        job.run<std::string>(
            [&](const Job::Worker& w) {
                for (int i = 1; i <= 500; ++i) {
                    w.report([&, i] {
                        reports.push_back(i);
                        reportsOnWindowThread &= QThread::currentThread() == window;
                    });
                    (void)w.progress()(i, 500);
                }
                return std::string("made on ") + (QThread::currentThread() == window ? "window" : "worker");
            },
            [&](std::string r) {
                QCOMPARE(QThread::currentThread(), window);
                reportsBeforeDone = static_cast<int>(reports.size());
                result = std::move(r);
            });
        QVERIFY(job.running());
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, std::string("made on worker"));
        QVERIFY(!job.running());
        QCOMPARE(reportsBeforeDone, 500);
        QVERIFY(reportsOnWindowThread);
        for (int i = 0; i < 500; ++i) QCOMPARE(reports[static_cast<std::size_t>(i)], i + 1);
        // Coalesced to screen rate, never going back, and the last value always shown.
        QVERIFY(!seen.empty());
        QVERIFY(seen.size() < 500);
        for (std::size_t i = 1; i < seen.size(); ++i) QVERIFY(seen[i].first > seen[i - 1].first);
        QCOMPARE(seen.back(), std::make_pair(qint64(500), qint64(500)));
    }

    void pauseHoldsEverythingUntilResume() {
        Job job;
        auto gate = std::make_shared<Gate>();
        int progressSignals = 0;
        connect(&job, &Job::progressed, this, [&](qint64, qint64) { ++progressSignals; });
        int reports = 0;
        bool done = false;
        job.run<int>(
            [gate, &reports](const Job::Worker& w) {
                gate->wait();
                for (int i = 1; i <= 10; ++i) {
                    w.report([&reports] { ++reports; });
                    (void)w.progress()(i, 10);
                }
                return 7;
            },
            [&](int value) {
                QCOMPARE(value, 7);
                done = true;
            });
        QTRY_VERIFY(gate->reached);
        // No event is handled between the two calls, so nothing the work does can be shown yet.
        gate->open.release();
        job.pause();
        QVERIFY(job.paused());
        QTest::qWait(100);
        QCOMPARE(progressSignals, 0);
        QCOMPARE(reports, 0);
        QVERIFY(!done);
        job.resume();
        QTRY_VERIFY(done);
        QCOMPARE(reports, 10);
        QVERIFY(progressSignals > 0);
    }

    void stopEndsTheWorkAndRunsDoneBeforeReturning() {
        Job job;
        std::atomic<int> steps{0};
        std::optional<int> got;
        job.run<int>(
            [&](const Job::Worker& w) {
                // Work that would go on for ever unless told to stop.
                while (w.progress()(steps + 1, 1'000'000'000)) ++steps;
                return steps.load();
            },
            [&](int n) { got = n; });
        QTRY_VERIFY(steps > 10);
        job.stop();
        QVERIFY(got.has_value());
        QVERIFY(job.stopRequested());
        QVERIFY(!job.running());
        const int atStop = steps;
        QTest::qWait(50);
        QCOMPARE(steps.load(), atStop);
    }

    void destroyingARunningJobStopsItAndSkipsDone() {
        std::atomic<bool> returned{false};
        bool done = false;
        bool reported = false;
        {
            Job job;
            job.run<int>(
                [&](const Job::Worker& w) {
                    w.report([&] { reported = true; });
                    while (w.progress()(1, 2)) QThread::msleep(1);
                    returned = true;
                    return 0;
                },
                [&](int) { done = true; });
            QTest::qWait(20);
        }
        QVERIFY(returned);  // the destructor waited for the worker
        QTest::qWait(50);
        QVERIFY(!done);
        (void)reported;  // shown or not, it never runs after the job is gone
    }

    // A report may open a box: its event loop runs while later reports and the end of the
    // work come in. They wait for the box, and a stop asked from the box ends the job once the
    // box is closed, with every report shown once and in order.
    void aReportThatOpensABoxHoldsTheRestUntilItCloses_data() {
        QTest::addColumn<bool>("stopFromTheBox");
        QTest::newRow("answered") << false;
        QTest::newRow("stopped from the box") << true;
    }
    void aReportThatOpensABoxHoldsTheRestUntilItCloses() {
        QFETCH(bool, stopFromTheBox);
        Job job;
        std::vector<std::string> order;
        std::atomic<bool> worked{false}, boxOpen{false};
        job.run<int>(
            [&](const Job::Worker& w) {
                for (int i = 1; i <= 5; ++i) {
                    // The later reports are made while the box is open.
                    if (i == 3)
                        while (!boxOpen) QThread::msleep(1);
                    w.report([&, i] {
                        order.push_back("report " + std::to_string(i));
                        if (i != 2) return;
                        boxOpen = true;
                        // The box: an event loop that runs until the work has long ended.
                        QTRY_VERIFY(worked.load());
                        QTest::qWait(3 * Job::kFrameMs);
                        if (stopFromTheBox) job.stop();
                        order.push_back("box closed");
                    });
                    (void)w.progress()(i, 5);
                }
                worked = true;
                return 5;
            },
            [&](int n) { order.push_back("done " + std::to_string(n)); });
        QTRY_VERIFY(!job.running());
        QTest::qWait(3 * Job::kFrameMs);
        QCOMPARE(order, (std::vector<std::string>{"report 1", "report 2", "box closed", "report 3",
                                                  "report 4", "report 5", "done 5"}));
    }

    void doneMayStartTheNextRun() {
        Job job;
        std::vector<int> order;
        job.run<int>([](const Job::Worker&) { return 1; },
                     [&](int first) {
                         order.push_back(first);
                         job.run<int>([](const Job::Worker&) { return 2; },
                                      [&](int second) { order.push_back(second); });
                     });
        QTRY_COMPARE(order.size(), std::size_t(2));
        QCOMPARE(order, (std::vector<int>{1, 2}));
    }
};

QTEST_MAIN(JobTest)
#include "job.moc"
