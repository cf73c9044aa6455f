#pragma once

#include "Unit1/AfterFirstPaint.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <thread>

// A file read on a thread of its own for a window: READ runs there, and DONE
// gets its result back on the window's thread, unless a later start or
// cancel() came first (a reading begun before them is never taken in). It is
// busy from its start until DONE has run, while it waits for a paint too.
// Kept as a member of OWNER: OWNER's end waits for the thread.
template <typename T>
class BackgroundRead {
public:
    explicit BackgroundRead(QObject *owner) : m_owner(owner) {}
    ~BackgroundRead() { cancel(); }
    BackgroundRead(const BackgroundRead &) = delete;
    BackgroundRead &operator=(const BackgroundRead &) = delete;

    void start(std::function<T()> read, std::function<void(T)> done)
    {
        cancel();
        launch(std::move(read), std::move(done));
    }

    // start() once PAINTED has first been painted (AfterFirstPaint).
    void startAfterFirstPaint(QWidget *painted, std::function<T()> read, std::function<void(T)> done)
    {
        cancel();
        m_waiting = true;
        const int generation = m_generation;
        AfterFirstPaint::run(painted, m_owner, [this, generation, read, done] {
            if (generation != m_generation)
                return;
            m_waiting = false;
            launch(read, done);
        });
    }

    // The reading under way, if any, is waited for and dropped.
    void cancel()
    {
        ++m_generation;
        m_waiting = false;
        if (m_thread.joinable())
            m_thread.join();
    }

    bool busy() const { return m_waiting || m_thread.joinable(); }

private:
    void launch(std::function<T()> read, std::function<void(T)> done)
    {
        const int generation = m_generation;
        QObject *owner = m_owner;
        m_thread = std::thread([this, owner, generation, read = std::move(read), done = std::move(done)] {
            auto result = std::make_shared<T>(read());
            QMetaObject::invokeMethod(
                owner,
                [this, generation, result, done] {
                    if (generation != m_generation)
                        return;
                    m_thread.join();
                    done(std::move(*result));
                },
                Qt::QueuedConnection);
        });
    }

    QObject *m_owner;
    std::thread m_thread;
    int m_generation = 0;
    bool m_waiting = false;
};
