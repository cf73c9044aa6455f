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

} // namespace

QStringList writeFile(const QByteArray &file, const QString &programDir)
{
    const QString path = tablePath(programDir);
    if (!TextFile::writeBytes(path, file))
        return {writeFailedMessage(path)};
    return markStale(programDir, [&] { return RomTable::decode(file, path); });
}

namespace {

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

} // namespace

QStringList writeFed(const RomTable::ListFeed &feed, const QString &xmlPath, const QString &programDir)
{
    return writeMade([&] { return feed.finish(xmlPath); }, programDir);
}

struct Reader::Made {
    explicit Made(const QString &path) : written(path) {}
    QByteArray file;
    TextFile::PreparedFile written;
    bool ok = false;
    QString failure; // why there is no file to put in place
};

Reader::Reader(const QString &xmlPath, const QString &programDir)
    : m_programDir(programDir), m_job(std::async(std::launch::async, [xmlPath, programDir] {
          const QString path = tablePath(programDir);
          auto made = std::make_shared<Made>(path);
          try {
              made->file = RomTable::readListXmlFile(xmlPath);
              // (the catalogue's parse makes the folder too, but may not have yet)
              made->ok = QDir().mkpath(programDir) && made->written.write({made->file});
              if (!made->ok)
                  made->failure = writeFailedMessage(path);
          } catch (const TextFile::ReadError &e) {
              made->failure = failedMessage(e.message());
          } catch (const std::bad_alloc &) {
              made->failure = failedMessage(QStringLiteral("メモリが足りません。"));
          }
          return made;
      }))
{
}

Reader::~Reader()
{
    if (m_job.valid())
        m_job.wait();
}

QStringList Reader::writeBeside()
{
    const std::shared_ptr<Made> made = m_job.get();
    if (!made->ok)
        return {made->failure};
    const QString path = tablePath(m_programDir);
    if (!made->written.commit())
        return {writeFailedMessage(path)};
    return markStale(m_programDir, [&] { return RomTable::decode(made->file, path); });
}

} // namespace RomTableImport
