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

} // namespace

Reader::Reader(const QString &xmlPath)
    : m_job(std::async(std::launch::async, [xmlPath] { return RomTable::readListXmlFile(xmlPath); }))
{
}

Reader::~Reader()
{
    if (m_job.valid())
        m_job.wait();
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

// The table's file as MAKE gives it, written; what failed in the making is a message too.
QStringList writeMade(const std::function<QByteArray()> &make, const QString &programDir)
{
    try {
        return writeFile(make(), programDir);
    } catch (const TextFile::ReadError &e) {
        return {failedMessage(e.message())};
    } catch (const std::bad_alloc &) {
        return {failedMessage(QStringLiteral("メモリが足りません。"))};
    }
}

QStringList Reader::writeBeside(const QString &programDir)
{
    return writeMade([this] { return m_job.get(); }, programDir);
}

QStringList writeFed(const RomTable::ListFeed &feed, const QString &xmlPath, const QString &programDir)
{
    return writeMade([&] { return feed.finish(xmlPath); }, programDir);
}

} // namespace RomTableImport
