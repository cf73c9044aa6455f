#include "unitHttp/CloudUpdate.h"

#include "Common/Build.h"
#include "Common/Progress.h"
#include "Common/Settings.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

#include <sys/stat.h>
#include <zip.h>

namespace {

const char *const kNames[] = {"mame32j.lst", "version.ini", "mameinfo.dat", "history.dat", "mess.flt"};

// Members bigger than this are refused: a few megabytes is what the sites serve.
constexpr zip_uint64_t kMaxMember = 512ull * 1024 * 1024;

QString joined(const QString &base, const char *path)
{
    QString b = base.trimmed();
    while (b.endsWith(u'/'))
        b.chop(1);
    if (b.isEmpty())
        return QString();
    return b + u'/' + QLatin1String(path);
}

QString baseSetting(CloudUpdate::File file)
{
    switch (file) {
    case CloudUpdate::Mameinfo:
    case CloudUpdate::History:
        return QStringLiteral("cloud_site_url");
    case CloudUpdate::Messflt:
        return QStringLiteral("cloud_mame_url");
    default:
        return QStringLiteral("cloud_repository_url");
    }
}

QString notSet(const QString &what, const QString &key)
{
    return what + QStringLiteral(": アドレスが設定されていません (") + key + u')';
}

// A name that stays inside the target folder: relative, no "..", no drive.
bool safeMemberName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(u':'))
        return false;
    const QStringList parts = name.split(u'/');
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

} // namespace

QString saveWhole(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(data) != data.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}

QString unpackArchive(const QString &archive, const QString &folder)
{
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!za) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return QStringLiteral("書庫を開けません: ") + text;
    }
    struct Member {
        zip_uint64_t index;
        QString name;
        zip_uint64_t size;
    };
    QList<Member> members;
    QString error;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    // Everything is checked before anything is written, so a hostile archive leaves no trace.
    for (zip_int64_t i = 0; i < count && error.isEmpty(); ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            error = QStringLiteral("書庫が壊れています。");
            break;
        }
        const QString name = QString::fromUtf8(st.name);
        if (!safeMemberName(name)) {
            error = QStringLiteral("書庫の項目が展開先の外を指しています: ") + name;
            break;
        }
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &opsys, &attributes);
        const mode_t mode = mode_t(attributes >> 16);
        if (name.endsWith(u'/'))
            continue;
        if (opsys == ZIP_OPSYS_UNIX && (mode & S_IFMT) != 0 && !S_ISREG(mode)) {
            error = QStringLiteral("書庫の項目が通常のファイルではありません: ") + name;
            break;
        }
        if (st.size > kMaxMember) {
            error = QStringLiteral("書庫の項目が大きすぎます: ") + name;
            break;
        }
        members.append({zip_uint64_t(i), name, st.size});
    }
    for (const Member &m : members) {
        if (!error.isEmpty())
            break;
        zip_file_t *zf = zip_fopen_index(za, m.index, 0);
        if (!zf) {
            error = QStringLiteral("書庫の項目を読めません: ") + m.name;
            break;
        }
        QByteArray data(qsizetype(m.size), Qt::Uninitialized);
        const zip_int64_t got = m.size ? zip_fread(zf, data.data(), m.size) : 0;
        zip_fclose(zf);
        if (got < 0 || zip_uint64_t(got) != m.size) {
            error = QStringLiteral("書庫の項目を読めません: ") + m.name;
            break;
        }
        const QString target = QDir(folder).filePath(m.name);
        if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
            error = QStringLiteral("フォルダーを作れません: ") + QDir::toNativeSeparators(QFileInfo(target).absolutePath());
            break;
        }
        const QString saveError = saveWhole(target, data);
        if (!saveError.isEmpty())
            error = QDir::toNativeSeparators(target) + QStringLiteral(": ") + saveError;
    }
    zip_close(za);
    return error;
}

CloudUpdate::CloudUpdate(const QString &programDir, Settings &settings, QObject *parent)
    : QObject(parent), m_dir(programDir), m_settings(settings), m_net(new QNetworkAccessManager(this))
{
    m_net->setTransferTimeout(10000);
}

CloudUpdate::~CloudUpdate() = default;

QString CloudUpdate::savedTagName(File file)
{
    static const char *const keys[] = {"ETag_mame32j", "ETag_version", "ETag_mameinfo", "ETag_history", "ETag_messflt"};
    return QLatin1String(keys[file]);
}

void CloudUpdate::readFileHeaders(const QList<QPair<QByteArray, QByteArray>> &headers, qint64 &length, QString &tag)
{
    // Header names are compared without case: HTTP/2 sends them in lower case.
    for (const auto &h : headers) {
        if (h.first.compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = QString::fromLatin1(h.second).trimmed().toLongLong();
        else if (h.first.compare("ETag", Qt::CaseInsensitive) == 0)
            tag = QString::fromLatin1(h.second);
    }
    if (length < 0)
        length = 0;
}

QString &CloudUpdate::savedTag(File file) const
{
    switch (file) {
    case Mame32j: return m_settings.etagMame32j;
    case Version: return m_settings.etagVersion;
    case Mameinfo: return m_settings.etagMameinfo;
    case History: return m_settings.etagHistory;
    default: return m_settings.etagMessflt;
    }
}

QUrl CloudUpdate::url(File file) const
{
    switch (file) {
    case Mame32j: return QUrl(joined(m_settings.cloudRepositoryUrl, "master/mame32j.lst"));
    case Version: return QUrl(joined(m_settings.cloudRepositoryUrl, "master/folders/Version.ini"));
    case Mameinfo: return QUrl(joined(m_settings.cloudSiteUrl, "files/mameinfo_utf8.zip"));
    case History: return QUrl(joined(m_settings.cloudSiteUrl, "files/history+u.zip"));
    default: return QUrl(joined(m_settings.cloudMameUrl, "mamedev/mame/master/src/mame/mess.flt"));
    }
}

QUrl CloudUpdate::versionUrl() const
{
    return QUrl(joined(m_settings.cloudRepositoryUrl, "master/version.txt"));
}

QUrl CloudUpdate::downloadPage() const
{
    return QUrl(joined(m_settings.cloudSiteUrl, "downloads/?ret=1"));
}

bool CloudUpdate::hasUpdate(File file) const
{
    return m_length[file] > 0 && m_tag[file] != savedTag(file);
}

void CloudUpdate::reset()
{
    m_completed = 0;
    m_updateFound = false;
    m_downloadFailed = false;
    m_abort = false;
    m_messUpdated = false;
    m_closeOk = false;
    m_anyFailed = false;
    m_remoteBuild = 0;
    for (int f = 0; f < FileCount; ++f) {
        m_tag[f].clear();
        m_length[f] = 0;
    }
}

void CloudUpdate::abort()
{
    m_abort = true;
    if (m_current)
        m_current->abort();
}

void CloudUpdate::log(const QString &line)
{
    emit logLine(line);
}

void CloudUpdate::setStatus(const QString &status)
{
    emit statusChanged(status);
}

void CloudUpdate::fail()
{
    m_anyFailed = true;
    m_closeOk = false;
}

CloudUpdate::Reply CloudUpdate::request(const QUrl &url, bool head, bool withProgress)
{
    Reply r;
    QNetworkRequest req(url);
    req.setTransferTimeout(10000);
    QNetworkReply *reply = head ? m_net->head(req) : m_net->get(req);
    m_current = reply;
    // TLS errors are left unignored: the reply then ends in an error.
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply, withProgress](qint64 done, qint64 total) {
        if (withProgress && m_progress) {
            m_progress->setAmount(done, total);
            m_progress->setText(QString::number(done) + QStringLiteral(" / ") + QString::number(total)
                                + QStringLiteral(" Bytes"));
        }
        if (m_abort || (m_progress && m_progress->stopRequested()))
            reply->abort();
    });
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (m_abort)
        reply->abort();
    if (!reply->isFinished())
        loop.exec();
    m_current = nullptr;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.headers = reply->rawHeaderPairs();
    if (reply->isOpen())
        r.body = reply->readAll();
    r.aborted = reply->error() == QNetworkReply::OperationCanceledError;
    if (reply->error() != QNetworkReply::NoError)
        r.error = reply->errorString();
    else if (r.status < 200 || r.status > 299)
        r.error = QStringLiteral("HTTP ") + QString::number(r.status);
    r.ok = r.error.isEmpty();
    reply->deleteLater();
    return r;
}

void CloudUpdate::head(File file)
{
    const QUrl u = url(file);
    if (u.isEmpty()) {
        // Nothing to ask: the check ends without offering the file.
        log(notSet(QLatin1String(kNames[file]), baseSetting(file)));
        ++m_completed;
        if (m_completed == FileCount)
            emit checksFinished(m_updateFound);
        return;
    }
    const Reply r = request(u, true, false);
    if (!r.ok && r.status == 0) {
        setStatus(QStringLiteral("接続中にエラーが起きました。"));
        log(r.error);
        m_anyFailed = true;
        return;
    }
    if (!r.ok) {
        // A server that answered with an error status has no file to offer.
        log(QLatin1String(kNames[file]) + QStringLiteral(": ") + r.error);
        Reply none;
        fileCheck(file, none);
        m_anyFailed = true;
        return;
    }
    fileCheck(file, r);
}

void CloudUpdate::fileCheck(File file, const Reply &r)
{
    ++m_completed;
    readFileHeaders(r.headers, m_length[file], m_tag[file]);
    if (file == Mame32j && !QFileInfo::exists(QDir(m_dir).filePath(QStringLiteral("mame32j.lst"))))
        savedTag(file).clear();
    if (file == Messflt && !QFileInfo::exists(QDir(m_dir).filePath(QStringLiteral("mess.flt"))))
        savedTag(file).clear();
    const QString name = QLatin1String(kNames[file]);
    if (hasUpdate(file)) {
        log(name + QStringLiteral(": 更新あり (") + QString::number(m_length[file]) + QStringLiteral(" Bytes)"));
        m_updateFound = true;
    } else if (m_length[file] != 0) {
        log(name + QStringLiteral(": 最新版"));
    } else {
        log(name + QStringLiteral(": ファイル情報取得失敗"));
        m_anyFailed = true;
    }
    if (m_completed == FileCount) {
        emit beep();
        setStatus(m_updateFound ? QStringLiteral("ダウンロードできるファイルがあります。")
                                : QStringLiteral("更新するファイルは見つかりませんでした。"));
        emit checksFinished(m_updateFound);
    }
}

void CloudUpdate::runChecks()
{
    setStatus(QStringLiteral("情報取得中..."));
    const QUrl v = versionUrl();
    if (v.isEmpty()) {
        log(notSet(QStringLiteral("version.txt"), QStringLiteral("cloud_repository_url")));
    } else {
        const Reply r = request(v, true, false);
        if (!r.ok) {
            setStatus(QStringLiteral("接続中にエラーが起きました。"));
            log(r.error);
            m_anyFailed = true;
        }
    }
    for (int f = 0; f < FileCount && !m_abort; ++f)
        head(File(f));
}

CloudUpdate::Build CloudUpdate::checkBuild()
{
    log(QStringLiteral("本体更新確認中..."));
    const QUrl v = versionUrl();
    if (v.isEmpty()) {
        log(notSet(QStringLiteral("version.txt"), QStringLiteral("cloud_repository_url")));
        return Build::NotSet;
    }
    const Reply r = request(v, false, true);
    if (!r.ok) {
        log(r.error);
        m_downloadFailed = true;
    }
    // An error page is no build number.
    const QByteArray body = r.ok ? r.body : QByteArray();
    if (body.isEmpty()) {
        log(QStringLiteral("本体更新情報の取得に失敗しました。"));
        setStatus(QStringLiteral("本体更新情報の取得に失敗しました。"));
        m_anyFailed = true;
        return Build::Failed;
    }
    const QString first = QString::fromUtf8(body).section(u'\n', 0, 0).trimmed();
    bool ok = false;
    const int n = first.toInt(&ok);
    if (!ok) {
        log(QStringLiteral("ビルド番号が数値ではありません: ") + first.left(40));
        setStatus(QStringLiteral("本体更新情報の取得に失敗しました。"));
        m_anyFailed = true;
        return Build::Failed;
    }
    m_remoteBuild = n;
    if (n == kBuildNumber) {
        log(QStringLiteral("本体は最新版です (ビルドNo.") + QString::number(kBuildNumber) + u')');
        return Build::UpToDate;
    }
    return n > kBuildNumber ? Build::Newer : Build::Older;
}

bool CloudUpdate::fetch(File file, const QString &name, bool withProgress, QByteArray &body)
{
    log(name + QStringLiteral(" をダウンロード中..."));
    const Reply r = request(url(file), false, withProgress);
    if (!r.ok) {
        log(r.error);
        if (withProgress)
            m_downloadFailed = true;
        return false;
    }
    if (r.body.size() != m_length[file])
        return false;
    body = r.body;
    return true;
}

QString CloudUpdate::folder(const QString &setting, bool create)
{
    const QString path = QDir::cleanPath(QDir(m_dir).absoluteFilePath(setting));
    if (create && !QFileInfo(path).isDir()) {
        log(QStringLiteral("ディレクトリ作成: ") + QDir::toNativeSeparators(path));
        if (!QDir().mkpath(path))
            return QString();
    }
    return path;
}

// A file saved whole into the program folder: downloaded, written, logged, its tag kept.
bool CloudUpdate::downloadIntoProgramFolder(File file, const QString &name, bool withProgress)
{
    QByteArray body;
    if (!fetch(file, name, withProgress, body)) {
        log(name + QStringLiteral(" のダウンロードに失敗しました。"));
        setStatus(name + QStringLiteral(" ファイルのダウンロードに失敗しました。"));
        fail();
        return false;
    }
    const QString error = saveWhole(QDir(m_dir).filePath(name), body);
    if (!error.isEmpty()) {
        setStatus(QStringLiteral("ファイルの保存に失敗しました。"));
        log(error);
        fail();
        return false;
    }
    emit beep();
    log(name + QStringLiteral(" を保存。"));
    savedTag(file) = m_tag[file];
    m_closeOk = true;
    return true;
}

void CloudUpdate::handleMame32j()
{
    downloadIntoProgramFolder(Mame32j, QStringLiteral("mame32j.lst"), true);
}

void CloudUpdate::handleVersion()
{
    QByteArray body;
    if (!fetch(Version, QStringLiteral("version.ini"), true, body)) {
        log(QStringLiteral("Version.ini のダウンロードに失敗しました。"));
        setStatus(QStringLiteral("ファイルのダウンロードに失敗しました。"));
        fail();
        return;
    }
    const QString dir = folder(m_settings.versionIniDirectory, true);
    // Saved under the name the version folders are read from.
    const QString error = dir.isEmpty() ? QStringLiteral("フォルダーを作れません。")
                                        : saveWhole(QDir(dir).filePath(QStringLiteral("version.ini")), body);
    if (!error.isEmpty()) {
        setStatus(QStringLiteral("Version.ini ファイルの保存に失敗しました。"));
        log(error);
        fail();
        return;
    }
    emit beep();
    log(QStringLiteral("Version.ini を保存。"));
    savedTag(Version) = m_tag[Version];
    m_closeOk = true;
}

void CloudUpdate::handleArchive(File file)
{
    const QString base = file == Mameinfo ? QStringLiteral("mameinfo") : QStringLiteral("history");
    const QString label = base + QStringLiteral(".dat(zip)");
    QByteArray body;
    if (!fetch(file, label, true, body)) {
        log(label + QStringLiteral(" のダウンロードに失敗しました。"));
        setStatus(QStringLiteral("ファイルのダウンロードに失敗しました。"));
        fail();
        return;
    }
    const QString dir = folder(m_settings.datDirectory, true);
    const QString archive = QDir(dir).filePath(base + QStringLiteral(".zip"));
    QString error = dir.isEmpty() ? QStringLiteral("フォルダーを作れません。") : saveWhole(archive, body);
    if (error.isEmpty()) {
        emit beep();
        log(label + QStringLiteral(" を保存。"));
        error = unpackArchive(archive, dir);
        QFile::remove(archive);
    }
    if (!error.isEmpty()) {
        setStatus(label + QStringLiteral(" ファイルの保存に失敗しました。"));
        log(error);
        fail();
        return;
    }
    log(base + QStringLiteral(".dat を解凍。"));
    savedTag(file) = m_tag[file];
    m_closeOk = true;
}

void CloudUpdate::handleMessflt()
{
    if (downloadIntoProgramFolder(Messflt, QStringLiteral("mess.flt"), false))
        m_messUpdated = true;
}

void CloudUpdate::download()
{
    m_downloadFailed = false;
    setStatus(QStringLiteral("ダウンロードしています..."));
    // A closed dialog ends the run: the files after the stopped one are left for next time.
    if (!m_abort && hasUpdate(Mame32j))
        handleMame32j();
    if (!m_abort && hasUpdate(Version))
        handleVersion();
    if (!m_abort && hasUpdate(Mameinfo))
        handleArchive(Mameinfo);
    if (!m_abort && hasUpdate(History))
        handleArchive(History);
    if (!m_abort && hasUpdate(Messflt))
        handleMessflt();
    setStatus(QStringLiteral("処理完了"));
}
