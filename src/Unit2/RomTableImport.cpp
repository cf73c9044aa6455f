#include "Unit2/RomTableImport.h"

#include "Common/AuditVerdicts.h"
#include "Common/TextFile.h"

#include <QDir>

#include <functional>

#if defined(Q_OS_LINUX)
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace RomTableImport {

namespace {

// The table is read beside MAME's run and the catalogue's parse, which
// decide the import's time; it goes at a lower priority so that it never
// takes their cores.
void readBeside()
{
#if defined(Q_OS_LINUX)
    const id_t self = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, self);
    if (errno == 0)
        setpriority(PRIO_PROCESS, self, qMin(19, current + 10));
#endif
}

QString failedMessage(const QString &reason)
{
    return QStringLiteral("ROM情報ファイルを作成できませんでした（%1）。ROM監査は次のデータ取り込みの後に使えます。").arg(reason);
}

} // namespace

Reader::Reader(const QString &xmlPath, const GrowingFile &growing, bool beside)
{
    m_growing.writerDone = growing.writerDone;
    // An import that ends early (a failed parse, a stop) does not wait for MAME to end.
    m_growing.stop = [this, stop = growing.stop] { return m_abandoned.load() || (stop && stop()); };
    m_job = std::async(std::launch::async, [this, xmlPath, beside] {
        if (beside)
            readBeside();
        return RomTable::readListXmlFile(xmlPath, m_growing);
    });
}

Reader::~Reader()
{
    m_abandoned.store(true);
    if (m_job.valid())
        m_job.wait();
}

QStringList Reader::writeBeside(const QString &programDir)
{
    try {
        return writeFile(m_job.get(), programDir);
    } catch (const TextFile::ReadError &e) {
        return {failedMessage(e.message())};
    } catch (const std::bad_alloc &) {
        return {failedMessage(QStringLiteral("メモリが足りません。"))};
    }
}

namespace {

// The stored verdicts of sets whose entries changed in TABLE turn stale.
QStringList markStale(const QString &programDir, const std::function<RomTable::Table()> &table)
{
    const QString verdictsPath = QDir(programDir).filePath(RomAudit::StoredVerdicts::fileName());
    RomAudit::StoredVerdicts verdicts;
    QString error;
    if (!verdicts.load(verdictsPath, &error))
        return {error};
    // Without an audit on record there is nothing to compare: the table is not even decoded.
    if (verdicts.isEmpty())
        return {};
    if (verdicts.markStale(table()) > 0 && !verdicts.save(verdictsPath))
        return {QStringLiteral("監査結果ファイル「%1」を書き込めません。").arg(QDir::toNativeSeparators(verdictsPath))};
    return {};
}

} // namespace

QStringList writeFile(const QByteArray &file, const QString &programDir)
{
    const QString path = QDir(programDir).filePath(RomTable::fileName());
    if (!TextFile::writeBytes(path, file))
        return {failedMessage(QStringLiteral("「%1」を書き込めません").arg(QDir::toNativeSeparators(path)))};
    return markStale(programDir, [&] { return RomTable::decode(file, path); });
}

QStringList write(const RomTable::Table &table, const QString &programDir)
{
    const QString path = QDir(programDir).filePath(RomTable::fileName());
    if (!RomTable::save(table, path))
        return {failedMessage(QStringLiteral("「%1」を書き込めません").arg(QDir::toNativeSeparators(path)))};
    return markStale(programDir, [&] { return table; });
}

QStringList writeFed(const RomTable::ListFeed &feed, const QString &xmlPath, const QString &programDir)
{
    try {
        return writeFile(feed.finish(xmlPath), programDir);
    } catch (const TextFile::ReadError &e) {
        return {failedMessage(e.message())};
    } catch (const std::bad_alloc &) {
        return {failedMessage(QStringLiteral("メモリが足りません。"))};
    }
}

QStringList writeFromFile(const QString &xmlPath, const QString &programDir)
{
    try {
        return writeFile(RomTable::readListXmlFile(xmlPath), programDir);
    } catch (const TextFile::ReadError &e) {
        return {failedMessage(e.message())};
    }
}

} // namespace RomTableImport
