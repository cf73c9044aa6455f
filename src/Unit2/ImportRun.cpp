#include "Unit2/ImportRun.h"

#include "Common/BigReadHeap.h"
#include "Common/LineReader.h"
#include "Common/MameOrigin.h"
#include "Common/Progress.h"
#include "Common/TextFile.h"
#include "Unit2/CatalogueBuilder.h"
#include "Unit2/HashSoftlists.h"
#include "Unit2/RomTableImport.h"
#include "Unit2/SoftlistImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>

#include <QSet>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>
#endif
#if defined(Q_OS_LINUX)
#include <csignal>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

namespace ImportRun {

namespace {

// The import waits for the slowest MAME run: -listxml, or -listsoftware where
// that has to run. Everything beside it (the count, the hash folders' read,
// and the machine list when -listsoftware runs) goes at a lower priority,
// so that it never takes that run's core.
constexpr int kBesideNice = 10;

#if defined(Q_OS_LINUX)
void lowerPriority(id_t thread)
{
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, qMin(19, current + kBesideNice));
}
#endif

// The calling thread's id, for lowering its priority from another thread.
long threadId()
{
#if defined(Q_OS_LINUX)
    return static_cast<long>(syscall(SYS_gettid));
#else
    return 0;
#endif
}

void runBeside(long thread = 0)
{
#if defined(Q_OS_LINUX)
    // Linux gives each thread a nice value of its own; it is raised from
    // the import's own, whatever that is.
    lowerPriority(static_cast<id_t>(thread > 0 ? thread : syscall(SYS_gettid)));
#endif
}

// MAME dies with the import: a killed or crashed program leaves no MAME
// behind writing its list. BESIDE: at the lower priority as well.
void prepareChild(QProcess &process, bool beside)
{
#if defined(Q_OS_UNIX)
    process.setChildProcessModifier([beside] {
#if defined(Q_OS_LINUX)
        prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
        if (beside && nice(kBesideNice) == -1) {
            // Only a hint: MAME runs at the import's priority then.
        }
    });
#else
    (void)process;
    (void)beside;
#endif
}

void killProcess(QProcess &process)
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// A parse's own progress: it keeps the latest text for the run to show when
// that parse is the one to watch; the stop request is the run's.
class Relay : public Progress {
public:
    explicit Relay(Progress *outer) : m_outer(outer) {}
    void setText(const QString &text) override
    {
        QMutexLocker lock(&m_mutex);
        m_text = text;
    }
    bool stopRequested() const override { return m_outer && m_outer->stopRequested(); }
    QString text() const
    {
        QMutexLocker lock(&m_mutex);
        return m_text;
    }

private:
    Progress *m_outer;
    mutable QMutex m_mutex;
    QString m_text;
};

// One MAME run with its standard output into a file, which a parse follows
// while it grows.
class Dump {
public:
    Dump(const QString &program, const QStringList &arguments, const QString &workDir, const QString &file,
         std::function<bool()> stop, bool beside = false)
    {
        prepareChild(m_process, beside);
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.setWorkingDirectory(workDir);
        QFile::remove(file);
        m_process.setStandardOutputFile(file, QIODevice::Truncate);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.setStandardInputFile(QProcess::nullDevice());
        growing.writerDone = [this] { return m_ended.load(); };
        growing.stop = std::move(stop);
    }
    ~Dump() { kill(); }

    // An error text, or an empty one once MAME runs.
    QString start()
    {
        m_process.start();
        if (m_process.waitForStarted(30000))
            return QString();
        m_ended.store(true);
        return QStringLiteral("「%1」を起動できません。\r\n%2")
            .arg(QDir::toNativeSeparators(m_process.program()), m_process.errorString());
    }
    // Waits up to MS milliseconds for MAME to end.
    void poll(int ms)
    {
        if (m_ended.load())
            return;
        m_process.waitForFinished(ms);
        if (m_process.state() == QProcess::NotRunning)
            m_ended.store(true);
    }
    void kill()
    {
        killProcess(m_process);
        m_ended.store(true);
    }
    bool ended() const { return m_ended.load(); }
    // From now on the run goes beside another one, at the lower priority:
    // each of MAME's threads, and so those they start later.
    void yield()
    {
#if defined(Q_OS_LINUX)
        const qint64 pid = m_process.processId();
        if (pid <= 0 || m_ended.load())
            return;
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            lowerPriority(static_cast<id_t>(task.toUInt()));
#endif
    }

    GrowingFile growing;

private:
    QProcess m_process;
    std::atomic<bool> m_ended{false};
};

struct StepResult {
    bool ok = false;
    bool stopped = false;
    QStringList messages;
    int machines = 0;
};

// A parse's read error becomes its message and the step's failure message;
// at the stop request it ends the run instead.
template <typename Parse>
StepResult parseStep(const Progress &progress, const QString &failed, Parse parse)
{
    StepResult r;
    try {
        r = parse();
    } catch (const TextFile::ReadError &e) {
        r.ok = false;
        if (progress.stopRequested())
            r.stopped = true;
        else
            r.messages << e.message() << failed;
    }
    return r;
}

bool ready(const std::shared_future<StepResult> &f)
{
    return !f.valid() || f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// The software lists the machine list names, in the order it first names
// each: the order of MAME's -listsoftware.
class NamedLists {
public:
    void add(QByteArrayView name)
    {
        const QString n = QString::fromUtf8(name);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_seen.contains(n)) {
            m_seen.insert(n);
            m_names << n;
        }
    }
    QStringList names() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_names;
    }

private:
    mutable std::mutex m_mutex;
    QSet<QString> m_seen;
    QStringList m_names;
};

// Set once the software-list step has ended, however it ended.
class Flag {
public:
    void set()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
        m_changed.notify_all();
    }
    bool isSet() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_set;
    }
    void wait() const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_set; });
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_set = false;
};

// A second pair of hands for the hash folders' read, at the import's own
// priority: it starts on the work handed to it once READY says that nothing
// of MAME's is left to yield to, so that the read is not left to the lower
// priority when it is the last thing to wait for.
class LateHelp {
public:
    explicit LateHelp(std::function<bool()> ready) : m_thread([this, ready] { loop(ready); }) {}
    ~LateHelp()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closing = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    void add(std::function<void()> work)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_work.push_back(std::move(work));
        }
        m_changed.notify_all();
    }

private:
    void loop(const std::function<bool()> &ready)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // READY has no signal of its own: it is asked now and then.
        while (!m_closing && !ready())
            m_changed.wait_for(lock, std::chrono::milliseconds(10));
        for (;;) {
            m_changed.wait(lock, [this] { return m_closing || !m_work.empty(); });
            if (m_work.empty())
                return;
            const std::function<void()> work = std::move(m_work.front());
            m_work.erase(m_work.begin());
            lock.unlock();
            work();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::function<void()>> m_work;
    bool m_closing = false;
    std::thread m_thread;
};

// The software lists from MAME's hash folders; FALLBACK when -listsoftware
// must run instead, with the REASON to show.
struct HashStep {
    StepResult step;
    bool fallback = false;
    QString reason;
};

// MAME's -listsoftware prints the lists of its hash folders; reading those
// files gives the same lists in a fraction of its time. Anything this reader
// cannot be sure of sends the import back to -listsoftware.
HashStep readHashFolders(const Options &o, const QString &mameDir, Progress &softProgress,
                         const ListXmlParser::Counters &counters, const NamedLists &named,
                         std::atomic<int> &listsRead, const std::function<bool()> &stop, LateHelp &help)
{
    runBeside();
    HashStep h;
    auto fallback = [&h, &stop](const QString &reason) {
        h.fallback = !stop();
        h.step.stopped = stop();
        h.reason = reason;
        return h;
    };
    // MAME says where it reads its lists from; it runs where -listsoftware would.
    QProcess config;
    prepareChild(config, true);
    config.setWorkingDirectory(mameDir);
    config.setStandardErrorFile(QProcess::nullDevice());
    config.setStandardInputFile(QProcess::nullDevice());
    config.start(o.mameExe, {QStringLiteral("-showconfig")});
    if (!config.waitForStarted(30000))
        return fallback(QStringLiteral("MAME の設定を読めません。"));
    while (config.state() != QProcess::NotRunning) {
        if (stop()) {
            killProcess(config);
            return fallback(QString());
        }
        config.waitForFinished(50);
    }
    if (config.exitStatus() != QProcess::NormalExit || config.exitCode() != 0)
        return fallback(QStringLiteral("MAME の設定を読めません。"));
    QString reason;
    const std::optional<QStringList> folders = HashSoftlists::hashFolders(config.readAllStandardOutput(), mameDir, &reason);
    if (!folders)
        return fallback(reason);
    HashSoftlists::Folders hash(*folders, mameDir, [&softProgress](const QString &, const HashSoftlists::Parsed &parsed) {
        return SoftlistImport::convertListText(parsed.mameForm, &softProgress);
    });
    hash.setHelp([&help](std::function<void()> work) { help.add(std::move(work)); });
    if (!hash.read(stop))
        return fallback(hash.reason());

    // The lists that go in, and their order, come from the machine list.
    while (!counters.read.load()) {
        if (stop())
            return fallback(QString());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!counters.complete.load())
        return fallback(QStringLiteral("マシンリストが最後まで出力されていません。"));
    std::vector<QByteArray> lists;
    qint64 printed = 0;
    for (const QString &name : named.names()) {
        // A name MAME would turn into another file name than this reader does.
        const bool plain = !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
            return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.');
        });
        if (!plain)
            return fallback(QStringLiteral("リスト名「%1」をたどれません。").arg(name));
        const HashSoftlists::Folders::Entry *entry = nullptr;
        switch (hash.find(name, &entry, &reason)) {
        case HashSoftlists::Folders::Found::Unsure:
            return fallback(reason);
        case HashSoftlists::Folders::Found::No:
            break; // -listsoftware leaves it out too
        case HashSoftlists::Folders::Found::Yes:
            lists.push_back(entry->kept);
            printed += entry->formSize;
            listsRead.fetch_add(1, std::memory_order_relaxed);
            break;
        }
    }
    // -listsoftware's output counts as missing at 20 KB or less; the lines
    // read here are only part of it, so a small total is left to MAME to print.
    if (printed / 1024 <= 20)
        return fallback(QStringLiteral("リストが小さすぎます。"));
    h.step.ok = SoftlistImport::writeSoftlistData(o.programDir, lists);
    if (!h.step.ok)
        h.step.messages << SoftlistImport::failedMessage();
    return h;
}

QString fallbackNote(const QString &reason)
{
    return QStringLiteral("（hashフォルダのリストを使えないため listsoftware を出力します: %1）").arg(reason);
}

} // namespace

Outcome run(const Options &o, Progress *progress)
{
    const BigReadHeap heap;
    Outcome out;
    out.ok = true;
    // MAME's outputs go into the program folder, which a first run may still have to make.
    if (!QDir().mkpath(o.programDir)) {
        out.ok = false;
        out.messages << QStringLiteral("フォルダ「%1」を作成できません。").arg(QDir::toNativeSeparators(o.programDir));
        return out;
    }
    const QDir dir(o.programDir);
    const QString softTmp = dir.filePath(listSoftwareTmp());
    const QString xmlTmp = dir.filePath(listXmlTmp());
    const QString mameDir = QFileInfo(o.mameExe).absolutePath();
    Progress none;
    Progress &shown = progress ? *progress : none;
    const auto stop = [&shown] { return shown.stopRequested(); };

    shown.setText(QStringLiteral("listxml出力中..."));
    shown.setAmount(0, 0);

    Relay softProgress(progress);
    Relay xmlProgress(progress);
    std::atomic<int> listsRead{0};
    ListXmlParser::Counters counters;
    NamedLists named;
    Flag softDone;
    if (o.softlist)
        counters.listNamed = [&named](QByteArrayView name) { named.add(name); };
    else
        softDone.set();

    // What runs, as it is before it runs.
    const MameOrigin::Stamp ran = MameOrigin::stampOf(o.mameExe);
    auto xml = std::make_unique<Dump>(o.mameExe, QStringList{QStringLiteral("-listxml")}, o.programDir, xmlTmp, stop);
    const QString xmlError = xml->start();
    // The ROM table comes from the same output: the catalogue's parse hands it every line.
    RomTableImport::FedTable romTable(xmlTmp, o.programDir);
    counters.eachLine = [&romTable](QByteArrayView line) { romTable.feed().line(line); };

    // The software lists: read from MAME's hash folders beside the machine
    // list, or, where that cannot be trusted, MAME's own -listsoftware.
    std::unique_ptr<LateHelp> hashHelp; // (outlives the read that hands it work)
    std::future<HashStep> hashJob;
    if (o.softlist) {
        // (made here, so that its thread has the import's priority, not the lowered one)
        hashHelp = std::make_unique<LateHelp>([&counters] { return counters.read.load(); });
        hashJob = std::async(std::launch::async, [&] {
            return readHashFolders(o, mameDir, softProgress, counters, named, listsRead, stop, *hashHelp);
        });
    }
    std::unique_ptr<Dump> soft;
    std::shared_future<StepResult> softJob;
    std::optional<StepResult> softResult;
    QString note; // why -listsoftware runs, once it does

    std::shared_future<StepResult> xmlJob;
    std::atomic<long> xmlThread{0};
    if (xmlError.isEmpty()) {
        CatalogueBuilder::Streaming streaming;
        streaming.growing = &xml->growing;
        streaming.counters = &counters;
        // The software lists are written first, as when the two ran one after the other.
        streaming.beforeWriting = [&softDone, &xmlProgress] {
            softDone.wait();
            if (xmlProgress.stopRequested())
                throw TextFile::ReadError(QStringLiteral("中止しました。"));
        };
        streaming.listRead = [&romTable] { romTable.startWriting(); };
        xmlJob = std::async(std::launch::async, [&, streaming] {
            xmlThread.store(threadId());
            return parseStep(xmlProgress, CatalogueBuilder::listXmlFailedMessage(), [&] {
                const CatalogueBuilder::Outcome parsed = CatalogueBuilder::ParseListXml(
                    xmlTmp, o.programDir, o.softlist, o.previousVersion, &xmlProgress, streaming);
                StepResult r;
                r.ok = parsed.ok;
                r.messages = parsed.messages;
                r.machines = parsed.machines;
                return r;
            });
        }).share();
    } else {
        counters.read.store(true);
    }

    // Watch the runs and show the list being read: the machines against
    // the previous catalogue's count (without one, how far the names have
    // come), then the software lists, then the last steps.
    const int expected = o.previousMachines;
    QString text = QStringLiteral("listxml出力中...");
    qint64 shownDone = -1, shownTotal = -1;
    auto show = [&](const QString &t, qint64 done, qint64 total) {
        if (t != text) {
            text = t;
            shown.setText(t);
        }
        if (total > 0)
            done = qBound<qint64>(0, done, total);
        if (done != shownDone || total != shownTotal) {
            shownDone = done;
            shownTotal = total;
            shown.setAmount(done, total);
        }
    };
    bool killed = false;
    QString startError;
    while (!(softDone.isSet() && ready(xmlJob))) {
        if (!xml->ended() || (soft && !soft->ended())) {
            xml->poll(10);
            if (soft)
                soft->poll(10);
        } else if (!softDone.isSet() && softJob.valid()) {
            // MAME is done; the parses finish what it wrote.
            softJob.wait_for(std::chrono::milliseconds(20));
        } else if (xmlJob.valid() && !ready(xmlJob)) {
            xmlJob.wait_for(std::chrono::milliseconds(20));
        } else if (hashJob.valid()) {
            hashJob.wait_for(std::chrono::milliseconds(20));
        }
        if (hashJob.valid() && hashJob.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            HashStep h = hashJob.get();
            if (h.fallback && !killed) {
                note = fallbackNote(h.reason);
                shown.setText(QStringLiteral("listsoftware出力中...") + note);
                text = QString();
                soft = std::make_unique<Dump>(o.mameExe, QStringList{QStringLiteral("-listsoftware")}, mameDir, softTmp,
                                              stop);
                startError = soft->start();
                xml->yield();
                if (xmlThread.load() > 0)
                    runBeside(xmlThread.load());
                if (!startError.isEmpty()) {
                    // As before: a -listsoftware that cannot start ends the run.
                    killed = true;
                    xml->kill();
                    softResult = StepResult();
                    softDone.set();
                } else {
                    softJob = std::async(std::launch::async, [&] {
                        runBeside();
                        return parseStep(softProgress, SoftlistImport::failedMessage(), [&] {
                            StepResult r;
                            r.ok = SoftlistImport::ParseListSoftware(softTmp, o.programDir, &softProgress,
                                                                     &soft->growing, &listsRead);
                            if (!r.ok)
                                r.messages << SoftlistImport::failedMessage();
                            return r;
                        });
                    }).share();
                }
            } else {
                softResult = h.step;
                softDone.set();
            }
        }
        if (softJob.valid() && !softDone.isSet() && ready(softJob)) {
            softResult = softJob.get();
            softDone.set();
        }
        if (stop() && !killed) {
            // The runs end at once; their parses see the request and give up.
            killed = true;
            xml->kill();
            if (soft)
                soft->kill();
        }
        if (!counters.read.load()) {
            // Until the list is whole, a count at the expected total would say "done".
            if (expected > 0)
                show(QStringLiteral("listxml出力中...") + note, qMin(counters.kept.load(), expected - 1), expected);
            else
                show(QStringLiteral("listxml出力中...") + note, qMin(counters.estimate.load(), 999), 1000);
        } else if (o.softlist && !softDone.isSet()) {
            const QString listText = softProgress.text();
            const int lists = counters.lists.load();
            show(listText.isEmpty() ? QStringLiteral("listsoftware出力中...") + note : listText,
                 qMin(listsRead.load(), lists - 1), lists > 0 ? lists : 0);
        } else {
            const QString last = xmlProgress.text();
            show(last.isEmpty() ? text : last, 1, 1);
        }
    }

    // The outcomes in the order of a run of one step after the other.
    const auto stopped = [&out] {
        out.ok = false;
        out.stopped = true;
        out.messages.clear();
        return out;
    };
    const auto take = [&out](const StepResult &r) {
        if (!r.ok) {
            out.ok = false;
            out.messages << r.messages;
        }
    };
    if (!startError.isEmpty()) {
        out.ok = false;
        out.messages << startError;
        return out;
    }
    if (killed)
        return stopped();
    if (softResult) {
        if (softResult->stopped)
            return stopped();
        take(*softResult);
    }
    if (!xmlError.isEmpty()) {
        out.ok = false;
        out.messages << xmlError;
        return out;
    }
    const StepResult r = xmlJob.get();
    out.machines = r.machines;
    if (r.stopped)
        return stopped();
    // The catalogue is MAME's now, whatever became of the software lists.
    if (r.ok && !MameOrigin::recordImport(o.programDir, ran, MameOrigin::listBuild(xmlTmp)))
        out.messages << MameOrigin::writeFailedMessage(o.programDir);
    if (r.ok)
        out.messages << r.messages; // what failed beside a catalogue that was written
    take(r);
    if (out.ok)
        out.messages << romTable.writeBeside();
    if (out.ok) {
        xml.reset();
        soft.reset();
        QFile::remove(xmlTmp);
        QFile::remove(softTmp);
    }
    return out;
}

} // namespace ImportRun
