#pragma once

#include <QList>
#include <functional>

// Delayed work on a clock the test moves: a scheduler double records each delay and runs the work when
// the clock passes its time, earliest first.
struct EditorFakeTime {
    struct Task {
        double at;
        std::function<void()> work;
    };
    explicit EditorFakeTime(double start = 0) : now(start) {}

    double now;
    QList<Task> tasks;
    QList<double> delays;

    // The scheduler a controller takes: (seconds, work).
    std::function<void(double, std::function<void()>)> scheduler()
    {
        return [this](double seconds, std::function<void()> work) {
            delays.append(seconds);
            tasks.append({now + seconds, std::move(work)});
        };
    }
    // Runs, in time order, every task due by `t` (tasks added meanwhile too), then sets the clock to `t`.
    void advanceTo(double t)
    {
        for (;;) {
            int next = -1;
            for (int i = 0; i < tasks.size(); ++i)
                if (tasks[i].at <= t + 1e-9 && (next < 0 || tasks[i].at < tasks[next].at))
                    next = i;
            if (next < 0)
                break;
            Task task = tasks.takeAt(next);
            now = task.at;
            task.work();
        }
        now = t;
    }
    void runAll() { advanceTo(now + 100); }
};
