#pragma once

#include <QFuture>
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "engine/common/progress.h"

class QTimer;
template <typename T>
class QFutureWatcher;

namespace vantorel::gui {

struct JobControl;

// One piece of engine work on a worker thread, driven from the window thread. The window
// never waits for the work and never pumps events for it: progress comes back coalesced to
// screen rate, and completion arrives as an ordinary event.
//
// Anything the user does meanwhile (close a window, quit, switch language) first pauses or
// stops the job at its next progress step, so nothing the work still uses is taken away
// under it.
class Job : public QObject {
    Q_OBJECT
public:
    explicit Job(QObject* parent = nullptr);
    // Stops the work and waits for it; its `done` does not run, nor do reports not yet shown.
    ~Job() override;

    // What the work gets on its worker thread: the progress callback to hand to the engine,
    // and a way to tell the window something as it happens (a file converted, say).
    class Worker {
    public:
        const ProgressFn& progress() const { return progress_; }
        // `show` runs on the window thread, in the order reported, with the progress and
        // always before `done`; like progress it is held while the job is paused. A `show`
        // that opens a box holds the later ones, and `done`, until it returns.
        void report(std::function<void()> show) const;

    private:
        friend class Job;
        ProgressFn progress_;
        std::shared_ptr<JobControl> control_;
    };

    // Runs `work` on a worker thread and hands what it returns to `done` on the window
    // thread. `work` must not touch widgets. After stop() `done` still gets the result
    // (stopRequested() tells); after the Job is destroyed it never runs.
    template <typename T>
    void run(std::function<T(const Worker&)> work, std::function<void(T)> done) {
        auto result = std::make_shared<std::optional<T>>();
        launch([result, work = std::move(work)](const Worker& w) { result->emplace(work(w)); },
               [result, done = std::move(done)] {
                   if (*result) done(std::move(**result));
               });
    }

    bool running() const { return running_; }

    // Parks the work at its next progress step and returns once it is parked or has
    // returned. Until resume() or stop() nothing of the job moves: no progress, and a
    // `done` that falls due is held back.
    void pause();
    void resume();
    bool paused() const { return paused_; }

    // Asks the work to stop at its next progress step (the engine then writes nothing),
    // waits for it to return and runs `done` before returning, so that the caller finds
    // everything settled. `done` can tell with stopRequested(). Called from a report (while
    // its box is open), `done` runs once that report has returned.
    void stop();
    bool stopRequested() const;

    // How often progress reaches the window at most (about 60 a second).
    static constexpr int kFrameMs = 16;

signals:
    // `done` of `total`, at screen rate, in order, and always the last value before `done`.
    void progressed(qint64 done, qint64 total);

private:
    using Control = JobControl;
    void launch(std::function<void(const Worker&)> work, std::function<void()> done);
    // False when a report destroyed the job.
    bool flushProgress();
    void finish();

    std::shared_ptr<Control> control_;
    QFutureWatcher<void>* watcher_ = nullptr;
    QTimer* frames_ = nullptr;
    std::function<void()> done_;
    bool running_ = false;
    bool paused_ = false;
    bool finishHeld_ = false;
    bool flushing_ = false;       // reports are being shown
    bool finishPending_ = false;  // the work ended while a report was being shown
    qint64 shownDone_ = -1;
    qint64 shownTotal_ = -1;
};

}  // namespace vantorel::gui
