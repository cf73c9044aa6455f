#pragma once

#include "Common/Progress.h"

#include <QObject>

#include <atomic>

// Progress for a job on a worker thread: its reports become signals, which
// reach a window on the interface thread as queued calls; the stop request
// may be raised from any thread.
class SignalProgress : public QObject, public Progress {
    Q_OBJECT

public:
    using QObject::QObject;

    void setText(const QString &text) override { emit textChanged(text); }
    void setAmount(qint64 done, qint64 total) override { emit amountChanged(done, total); }
    bool stopRequested() const override { return m_stop.load(); }

    void requestStop() { m_stop.store(true); }
    void clearStop() { m_stop.store(false); }

signals:
    void textChanged(const QString &text);
    void amountChanged(qint64 done, qint64 total);

private:
    std::atomic<bool> m_stop{false};
};
