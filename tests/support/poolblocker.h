#pragma once

#include <QSemaphore>
#include <QThreadPool>

// Holds every thread of the global pool until release(), so that work handed to the pool
// meanwhile (a check started by QtConcurrent::run) waits in its queue and runs only after
// what the test does in between. Releases itself and waits for the pool when it goes.
class PoolBlocker
{
public:
    PoolBlocker()
        : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i)
            QThreadPool::globalInstance()->start([this] {
                m_started.release();
                m_gate.acquire();
            });
        // Each thread holds one: nothing queued later can overtake them.
        m_started.acquire(m_threads);
    }
    ~PoolBlocker()
    {
        release();
        QThreadPool::globalInstance()->waitForDone();
    }
    PoolBlocker(const PoolBlocker&) = delete;
    PoolBlocker& operator=(const PoolBlocker&) = delete;

    void release()
    {
        if (!m_released)
            m_gate.release(m_threads);
        m_released = true;
    }

private:
    const int m_threads;
    QSemaphore m_gate;
    QSemaphore m_started;
    bool m_released = false;
};
