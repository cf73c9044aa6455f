// Loaded into a program by LD_PRELOAD for bench_startup: reports the moment
// the program's first frame with a list of at least KESTRELAN_PROBE_ROWS
// rows is painted, then ends the program the ordinary way.
//
// The moment (CLOCK_MONOTONIC, seconds) is written as one line to the file
// KESTRELAN_PROBE_OUT. The program itself is not changed: the probe watches
// its events from outside, the same way for the program and for the floor.
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

class Probe : public QObject {
public:
    Probe() : m_rows(qEnvironmentVariableIntValue("KESTRELAN_PROBE_ROWS")) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_seen || event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto *view = qobject_cast<QAbstractItemView *>(watched->parent());
        if (!view || view->viewport() != watched)
            return false;
        const int rows = view->model() ? view->model()->rowCount() : 0;
        if (rows < m_rows)
            return false;
        m_seen = true;
        // Runs once this paint, the rest of the frame and its flush are done.
        QTimer::singleShot(0, this, [] {
            timespec ts{};
            clock_gettime(CLOCK_MONOTONIC, &ts);
            QFile out(qEnvironmentVariable("KESTRELAN_PROBE_OUT"));
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                out.write(QByteArray::number(double(ts.tv_sec) + ts.tv_nsec / 1e9, 'f', 6) + '\n');
            out.close();
            QCoreApplication::quit();
        });
        return false;
    }

private:
    int m_rows;
    bool m_seen = false;
};

void installProbe()
{
    qApp->installEventFilter(new Probe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
