#pragma once

#include <QString>

// How long jobs (imports, scans, downloads) report progress and learn that
// the user asked them to stop. The default does nothing, for headless use.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void setText(const QString &text) { (void)text; }
    // done of total units; total 0 means "busy, amount unknown".
    virtual void setAmount(qint64 done, qint64 total) { (void)done; (void)total; }
    virtual bool stopRequested() const { return false; }
};
