#include "Unit2/RomTableImport.h"

#include "Common/AuditVerdicts.h"
#include "Common/TextFile.h"

#include <QDir>

#include <functional>

namespace RomTableImport {

namespace {

QString failedMessage(const QString &reason)
{
    return QStringLiteral("ROM情報ファイルを作成できませんでした（%1）。ROM監査は次のデータ取り込みの後に使えます。").arg(reason);
}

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

QString tablePath(const QString &programDir)
{
    return QDir(programDir).filePath(RomTable::fileName());
}

QString writeFailedMessage(const QString &path)
{
    return failedMessage(QStringLiteral("「%1」を書き込めません").arg(QDir::toNativeSeparators(path)));
}

// What failed in MAKE, as the message to show; nothing when it went well.
QString failureOf(const std::function<void()> &make)
{
    try {
        make();
        return QString();
    } catch (const TextFile::ReadError &e) {
        return failedMessage(e.message());
    } catch (const std::bad_alloc &) {
        return failedMessage(QStringLiteral("メモリが足りません。"));
    }
}

// The verdicts after the table's file at PATH was put in place, read back only when there are any.
QStringList markStaleBy(const QString &programDir, const QString &path)
{
    try {
        return markStale(programDir, [&] { return RomTable::load(path).value_or(RomTable::Table()); });
    } catch (const TextFile::ReadError &e) {
        return {e.message()};
    }
}

} // namespace

struct PendingTable::Made {
    explicit Made(const QString &path) : written(path) {}
    TextFile::PreparedFile written;
    bool ok = false;
    QString failure; // why there is no file to put in place
};

PendingTable::~PendingTable()
{
    if (m_job.valid())
        m_job.wait();
}

void PendingTable::start(std::function<bool(TextFile::PreparedFile &)> write)
{
    m_job = std::async(std::launch::async, [path = tablePath(m_programDir), write = std::move(write)] {
        auto made = std::make_shared<Made>(path);
        made->failure = failureOf([&] { made->ok = write(made->written); });
        if (made->failure.isEmpty() && !made->ok)
            made->failure = writeFailedMessage(path);
        return made;
    });
}

QStringList PendingTable::putInPlace()
{
    const QString path = tablePath(m_programDir);
    if (!m_job.valid())
        return {writeFailedMessage(path)};
    const std::shared_ptr<Made> made = m_job.get();
    if (!made->ok)
        return {made->failure};
    if (!made->written.commit())
        return {writeFailedMessage(path)};
    return markStaleBy(m_programDir, path);
}

Reader::Reader(const QString &xmlPath, const QString &programDir) : m_table(programDir)
{
    m_table.start([xmlPath, programDir](TextFile::PreparedFile &file) {
        // (the catalogue's parse makes the folder too, but may not have yet)
        return QDir().mkpath(programDir) && RomTable::writeListXmlFile(xmlPath, file);
    });
}

void FedTable::startWriting()
{
    m_table.start([this](TextFile::PreparedFile &file) { return m_feed.finish(m_xmlPath, file); });
}

} // namespace RomTableImport
