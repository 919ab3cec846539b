#include "gui/common/job.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace vantorel::gui {

// What the window thread and the worker share. The worker holds it too, so it stays valid
// whatever happens to the Job.
struct JobControl {
    std::atomic<qint64> done{-1};
    std::atomic<qint64> total{-1};
    std::atomic<bool> stop{false};

    std::mutex mutex;
    std::condition_variable changed;
    bool pauseWanted = false;                   // guarded by mutex
    bool parked = false;                        // guarded by mutex
    bool returned = false;                      // guarded by mutex
    std::deque<std::function<void()>> reports;  // guarded by mutex

    // The engine's progress callback, on the worker.
    bool step(qint64 d, qint64 t) {
        done.store(d, std::memory_order_relaxed);
        total.store(t, std::memory_order_relaxed);
        std::unique_lock lock(mutex);
        if (pauseWanted && !stop) {
            parked = true;
            changed.notify_all();
            changed.wait(lock, [this] { return !pauseWanted || stop; });
            parked = false;
        }
        return !stop;
    }
};

Job::Job(QObject* parent) : QObject(parent) {
    frames_ = new QTimer(this);
    frames_->setInterval(kFrameMs);
    connect(frames_, &QTimer::timeout, this, [this] {
        // The end of the work may have come while a report held a box open.
        if (flushProgress() && finishPending_) finish();
    });
}

Job::~Job() {
    if (!running_) return;
    done_ = nullptr;
    control_->stop = true;
    {
        std::lock_guard lock(control_->mutex);
        control_->changed.notify_all();
    }
    if (watcher_) watcher_->waitForFinished();
}

void Job::Worker::report(std::function<void()> show) const {
    std::lock_guard lock(control_->mutex);
    control_->reports.push_back(std::move(show));
}

void Job::launch(std::function<void(const Worker&)> work, std::function<void()> done) {
    if (running_) return;
    control_ = std::make_shared<Control>();
    done_ = std::move(done);
    running_ = true;
    paused_ = false;
    finishHeld_ = false;
    finishPending_ = false;
    flushing_ = false;
    shownDone_ = shownTotal_ = -1;

    // The previous watcher may be the one whose signal is running this very call.
    if (watcher_) {
        watcher_->disconnect(this);
        watcher_->deleteLater();
    }
    watcher_ = new QFutureWatcher<void>(this);
    connect(watcher_, &QFutureWatcher<void>::finished, this, [this] {
        if (!running_) return;  // already settled by stop()
        if (paused_) {
            finishHeld_ = true;
            return;
        }
        finish();
    });
    std::shared_ptr<Control> control = control_;
    watcher_->setFuture(QtConcurrent::run([control, work = std::move(work)] {
        Worker worker;
        worker.control_ = control;
        worker.progress_ = [control](std::int64_t d, std::int64_t t) { return control->step(d, t); };
        work(worker);
        std::lock_guard lock(control->mutex);
        control->returned = true;
        control->changed.notify_all();
    }));
    frames_->start();
}

void Job::pause() {
    if (!running_ || paused_) return;
    paused_ = true;
    frames_->stop();
    std::unique_lock lock(control_->mutex);
    control_->pauseWanted = true;
    // The work reaches its next step, or its end, within moments (one block, one file write).
    control_->changed.wait(lock, [this] { return control_->parked || control_->returned; });
}

void Job::resume() {
    if (!running_ || !paused_) return;
    paused_ = false;
    {
        std::lock_guard lock(control_->mutex);
        control_->pauseWanted = false;
        control_->changed.notify_all();
    }
    if (finishHeld_) {
        finish();
        return;
    }
    frames_->start();
}

bool Job::stopRequested() const {
    return control_ && control_->stop;
}

void Job::stop() {
    if (!running_) return;
    control_->stop = true;
    {
        std::lock_guard lock(control_->mutex);
        control_->changed.notify_all();
    }
    watcher_->waitForFinished();
    paused_ = false;  // a stop outranks a pause: what is held is shown now
    finish();
}

bool Job::flushProgress() {
    if (!control_) return true;
    // A report may open a box whose event loop comes back here: the reports after it wait
    // until it is answered, so that they are shown in order and before `done`.
    if (!flushing_) {
        flushing_ = true;
        const QPointer<Job> alive(this);
        const std::shared_ptr<Control> control = control_;
        while (!paused_) {
            std::function<void()> show;
            {
                std::lock_guard lock(control->mutex);
                if (control->reports.empty()) break;
                show = std::move(control->reports.front());
                control->reports.pop_front();
            }
            show();
            if (!alive) return false;
        }
        flushing_ = false;
    }
    const qint64 total = control_->total.load(std::memory_order_relaxed);
    const qint64 done = control_->done.load(std::memory_order_relaxed);
    if (total < 0 || (done == shownDone_ && total == shownTotal_)) return true;
    shownDone_ = done;
    shownTotal_ = total;
    emit progressed(done, total);
    return true;
}

void Job::finish() {
    frames_->stop();
    if (flushing_) {
        finishPending_ = true;
        return;
    }
    if (!flushProgress()) return;
    if (paused_) {  // a report paused the job: the rest waits for resume()
        finishHeld_ = true;
        return;
    }
    finishPending_ = false;
    running_ = false;
    paused_ = false;
    finishHeld_ = false;
    // `done` may start the next job on this same object.
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done();
}

}  // namespace vantorel::gui
