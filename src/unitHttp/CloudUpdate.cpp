/*
 * Checks five data files and the program's build number on configured web sites, then downloads
 * the files whose tags changed. runChecks sends a HEAD for version.txt and then for each file;
 * fileCheck stores each file's Content-Length and ETag in m_length and m_tag, and emits
 * checksFinished once m_completed reaches FileCount. download reads those arrays, so the checks
 * must run first. Every transfer goes through request, which runs a nested event loop and passes
 * the body in blocks to a sink. The sink writes to a QSaveFile or a temporary archive while
 * LineShape judges the content, and the old file and saved ETag change only when the whole
 * announced length arrived and the content reads as its kind.
 */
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
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>

#include <sys/stat.h>
#include <zip.h>

namespace {

// Indexed by File value, as kMaxDownload, savedTagName's keys and the savedTag switch are, so all
// four must keep the same order.
const char *const kNames[] = {"mame32j.lst", "version.ini", "mameinfo.dat", "history.dat", "mess.flt"};

constexpr qint64 kMB = 1024 * 1024;
// The most each download may take, far above what the sites serve (a few
// megabytes at most): a larger announced length is refused before the transfer.
constexpr qint64 kMaxDownload[] = {16 * kMB, 8 * kMB, 64 * kMB, 64 * kMB, 4 * kMB};
// version.txt holds a build number.
constexpr qint64 kMaxBuildFile = 512;
// The one member unpacked from an archive; history.dat is some tens of megabytes.
constexpr qint64 kMaxMember = 128 * kMB;
// Blocks of a body or a member are handled at most this large, so that
// nothing is ever held whole in memory.
constexpr qint64 kBlock = 256 * 1024;

// Trailing slashes are dropped so the join has exactly one: " base/x// " with "a" gives
// "base/x/a". A blank base gives an empty string, which url() turns into an empty QUrl that head
// and checkBuild report as not set.
QString joined(const QString &base, const char *path)
{
    QString b = base.trimmed();
    while (b.endsWith(u'/'))
        b.chop(1);
    if (b.isEmpty())
        return QString();
    return b + u'/' + QLatin1String(path);
}

// The settings key that url() reads for FILE, used only to name it in the not-set message; Mame32j
// and Version fall to the default, matching url().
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

// TAB, CR and LF are all below 0x20, so any of them disqualifies an ETag in readFileHeaders.
bool hasControl(const QByteArray &value)
{
    return std::any_of(value.cbegin(), value.cend(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Prefix matches, so "text/html; charset=utf-8" also counts as a page.
bool isHtml(const QNetworkReply *reply)
{
    const QByteArray type = reply->rawHeader("Content-Type").trimmed().toLower();
    return type.startsWith("text/html") || type.startsWith("application/xhtml");
}

// Whether a file reads as its kind, judged line by line as it streams past,
// with the rules of the program's readers for each line. The readers
// themselves take the whole file at once, which a hostile file could make
// as large as it liked.
class LineShape {
public:
    explicit LineShape(CloudUpdate::File kind) : m_kind(kind) {}

    // Only the first 512 bytes of a line are kept, so memory stays bounded however long a line is,
    // and each line is judged by its start. CR and LF each end a line, so CRLF yields an extra
    // empty line that no rule counts. A NUL anywhere fails the file.
    void feed(const QByteArray &block)
    {
        for (const char c : block) {
            if (c == '\0')
                m_nul = true;
            if (c == '\n' || c == '\r') {
                endLine();
            } else if (m_head.size() < 512) {
                m_head += c;
            }
        }
    }

    // True when the file has entries of its kind, no NUL byte and is no markup page.
    bool ok()
    {
        // Judges a last line that had no line break; until then that line is still in m_head.
        endLine();
        return !m_nul && !m_markup && m_entries > 0;
    }

private:
    void endLine()
    {
        QByteArray line = m_head;
        // The UTF-8 byte order mark is stripped from the first line only, so that the markup test
        // and the directives see the real text.
        if (m_firstLine && line.startsWith("\xEF\xBB\xBF"))
            line = line.mid(3);
        m_firstLine = false;
        const QByteArray t = line.trimmed();
        // Only the first non-blank line decides markup: a file whose text begins with '<' fails
        // ok() whatever entries follow.
        if (!m_seenText && !t.isEmpty()) {
            m_seenText = true;
            m_markup = t.startsWith('<');
        }
        // Directives are tested on the untrimmed line, so they must start in the first column;
        // "$info" matches the "$inf" prefix.
        auto directive = [&](const char *d) { return line.startsWith(d); };
        switch (m_kind) {
        case CloudUpdate::Mame32j:
            // Two fields or more, as the title list takes a line.
            if (line.contains('\t'))
                ++m_entries;
            break;
        case CloudUpdate::Version:
            // Any bracketed section counts except the two named ones: "[abc]" and even "[]" count,
            // "[ROOT_FOLDER]" does not.
            if (t.size() >= 2 && t.startsWith('[') && t.endsWith(']') && t != "[FOLDER_SETTINGS]"
                && t != "[ROOT_FOLDER]")
                ++m_entries;
            break;
        case CloudUpdate::Messflt:
            // ".cpp" must sit at index 1 or later: "foo.cpp" (index 3) counts, a line starting
            // with ".cpp" does not, nor does any line starting with "//".
            if (!line.startsWith("//") && line.indexOf(".cpp") >= 1)
                ++m_entries;
            break;
        case CloudUpdate::History:
            // An entry counts only when a "$inf" line is later closed by "$end"; a second "$inf"
            // inside an open entry is ignored, and an entry still open at the end is not counted.
            if (!m_inside && directive("$inf")) {
                m_inside = true;
            } else if (m_inside && directive("$end")) {
                m_inside = false;
                ++m_entries;
            }
            break;
        // Reached by Mameinfo, with the same pairing as History but opened by "$mam".
        default: // mameinfo.dat
            if (!m_inside && directive("$mam")) {
                m_inside = true;
            } else if (m_inside && directive("$end")) {
                m_inside = false;
                ++m_entries;
            }
            break;
        }
        // Cleared so the next line starts empty; ok() relies on this when it calls endLine again.
        m_head.clear();
    }

    CloudUpdate::File m_kind;
    QByteArray m_head; // the start of the line under way
    bool m_firstLine = true;
    bool m_seenText = false;
    bool m_nul = false;
    bool m_markup = false;
    // Carries across lines whether an opening directive still waits for its "$end".
    bool m_inside = false;
    qint64 m_entries = 0;
};

QString notOfKind(const QString &name)
{
    return name + QStringLiteral(" として読めないファイルです。古いファイルはそのままです。");
}

// CRC-32 as zip stores it (reflected, polynomial 0xEDB88320), with the table built once on first
// use. The inversions on entry and exit let calls be chained from 0: crc32(crc32(0, a), b) equals
// crc32(0, a + b), which the block loop in unpackMember relies on.
quint32 crc32(quint32 crc, const QByteArray &data)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (const char ch : data)
        crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

} // namespace

// Returns an empty string on success, else the reason. The member is streamed in kBlock pieces
// into a QSaveFile at TARGET while its size, CRC and shape are checked, so TARGET is replaced only
// when all three pass.
QString unpackMember(const QString &archive, const QString &member, const QString &target, CloudUpdate::File kind)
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
    // zip_discard on every return path; nothing in the archive is changed, so nothing needs
    // writing back.
    struct Closer {
        zip_t *za;
        ~Closer() { zip_discard(za); }
    } closer{za};
    // With no flags the name must match exactly, directory part included.
    const zip_int64_t index = zip_name_locate(za, member.toUtf8().constData(), 0);
    zip_stat_t st;
    // The recorded size is required because it bounds the read loop and is compared with
    // kMaxMember below.
    if (index < 0 || zip_stat_index(za, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return QStringLiteral("書庫に %1 がありません。").arg(member);
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(za, zip_uint64_t(index), 0, &opsys, &attributes);
    // On Unix archives the file mode sits in the upper 16 bits. Directories and links are refused,
    // while a zero type field, as in archives without modes, passes.
    const mode_t mode = mode_t(attributes >> 16);
    if (opsys == ZIP_OPSYS_UNIX && (mode & S_IFMT) != 0 && !S_ISREG(mode))
        return QStringLiteral("書庫の項目が通常のファイルではありません: ") + member;
    // Checked before any data is read, so an oversized member is never unpacked.
    if (st.size > zip_uint64_t(kMaxMember))
        return QStringLiteral("書庫の項目が大きすぎます: %1 (%2 Bytes)").arg(member).arg(st.size);
    zip_file_t *zf = zip_fopen_index(za, zip_uint64_t(index), 0);
    if (!zf)
        return QStringLiteral("書庫の項目を読めません: %1 (%2)").arg(member, QString::fromUtf8(zip_strerror(za)));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        zip_fclose(zf);
        return QDir::toNativeSeparators(target) + QStringLiteral(": ") + out.errorString();
    }
    LineShape shape(kind);
    QByteArray block(kBlock, Qt::Uninitialized);
    quint64 total = 0;
    quint32 crc = 0;
    QString error;
    for (;;) {
        const zip_int64_t n = zip_fread(zf, block.data(), zip_uint64_t(block.size()));
        if (n < 0) {
            // libzip checks the CRC at the end of the data.
            error = QStringLiteral("書庫の項目が壊れています: %1 (%2)").arg(member, QString::fromUtf8(zip_file_strerror(zf)));
            break;
        }
        if (n == 0)
            break;
        total += zip_uint64_t(n);
        // A member that yields more than its recorded size is cut off, so kMaxMember also bounds
        // what is written.
        if (total > st.size) {
            error = QStringLiteral("書庫の項目が記録された大きさを超えています: ") + member;
            break;
        }
        // The last block is usually shorter than kBlock, so only the N bytes read are passed on.
        const QByteArray data = block.left(qsizetype(n));
        crc = crc32(crc, data);
        shape.feed(data);
        if (out.write(data) != data.size()) {
            error = QDir::toNativeSeparators(target) + QStringLiteral(": ") + out.errorString();
            break;
        }
    }
    zip_fclose(zf);
    // Fewer bytes than recorded, e.g. 900 of 1000, is also a failure.
    if (error.isEmpty() && total != st.size)
        error = QStringLiteral("書庫の項目が短すぎます: ") + member;
    // The CRC is compared only when the archive records one.
    if (error.isEmpty() && (st.valid & ZIP_STAT_CRC) && crc != st.crc)
        error = QStringLiteral("書庫の項目が壊れています (CRC 不一致): ") + member;
    if (error.isEmpty() && !shape.ok())
        error = notOfKind(member);
    // cancelWriting discards the partial output and leaves any existing TARGET as it was.
    if (!error.isEmpty()) {
        out.cancelWriting();
        return error;
    }
    if (!out.commit())
        return QDir::toNativeSeparators(target) + QStringLiteral(": ") + out.errorString();
    return QString();
}

CloudUpdate::CloudUpdate(const QString &programDir, Settings &settings, QObject *parent)
    : QObject(parent), m_dir(programDir), m_settings(settings), m_net(new QNetworkAccessManager(this))
{
    // This time-out ends a transfer after 10 s without data; request adds an overall deadline.
    m_net->setTransferTimeout(10000);
}

CloudUpdate::~CloudUpdate() = default;

QString CloudUpdate::savedTagName(File file)
{
    static const char *const keys[] = {"ETag_mame32j", "ETag_version", "ETag_mameinfo", "ETag_history", "ETag_messflt"};
    return QLatin1String(keys[file]);
}

// LENGTH and TAG are written only when their header is present, so callers must clear them first
// (reset does). A non-numeric length reads as 0 and a negative one is clamped to 0;
// "Content-Length: 1234 " gives 1234. A repeated header leaves the last value.
void CloudUpdate::readFileHeaders(const QList<QPair<QByteArray, QByteArray>> &headers, qint64 &length, QString &tag)
{
    // Header names are compared without case: HTTP/2 sends them in lower case.
    for (const auto &h : headers) {
        if (h.first.compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = QString::fromLatin1(h.second).trimmed().toLongLong();
        else if (h.first.compare("ETag", Qt::CaseInsensitive) == 0 && !hasControl(h.second))
            tag = QString::fromLatin1(h.second); // a tag with a line break or a TAB is no tag
    }
    if (length < 0)
        length = 0;
}

// Returns a reference into Settings, so assigning to it stores the new ETag there.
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

// Example: length 5000 with tag "abc" and an empty saved tag is an update. With no ETag, m_tag is
// empty and counts as an update only while a tag is saved.
bool CloudUpdate::hasUpdate(File file) const
{
    return m_length[file] > 0 && m_tag[file] != savedTag(file);
}

// The arrays are cleared too because readFileHeaders writes only the headers that are present.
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

// The flag stops download between files and makes request abort before waiting; aborting m_current
// emits finished, which ends the nested loop.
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

// Sends HEAD or GET and waits in a local event loop until the reply ends. For a GET, the body goes
// to SINK block by block. A total above LIMIT, an HTML content type, a sink error or the deadline
// stops the transfer, and the first of these reasons becomes r.error.
CloudUpdate::Reply CloudUpdate::request(const QUrl &url, bool head, bool withProgress, const Sink &sink, qint64 limit)
{
    Reply r;
    QNetworkRequest req(url);
    req.setTransferTimeout(10000);
    QNetworkReply *reply = head ? m_net->head(req) : m_net->get(req);
    // The reply holds no more than a block; the rest waits in the socket.
    reply->setReadBufferSize(kBlock);
    // Lets abort() reach the reply while the nested loop runs.
    m_current = reply;
    // Every connection below ends with this function.
    QObject scope;
    QString stopped; // why the transfer was stopped here
    // Only the first reason is kept; later stops still abort but do not overwrite it.
    auto stop = [&](const QString &why) {
        if (stopped.isEmpty())
            stopped = why;
        reply->abort();
    };
    auto tooLong = [&] {
        stop(QStringLiteral("受信データが %1 Bytes を超えました。").arg(limit));
    };
    bool errorPage = false; // read past, never handed on
    // Reads at most kBlock at a time. An error page's bytes count toward LIMIT but never reach
    // SINK. Example: with limit 512, received 400 and a block of 200, the total would be 600, so
    // the transfer stops and the block is not counted.
    auto drain = [&] {
        while (stopped.isEmpty() && reply->bytesAvailable() > 0) {
            const QByteArray block = reply->read(kBlock);
            if (block.isEmpty())
                break;
            if (r.received + block.size() > limit) {
                tooLong();
                return;
            }
            r.received += block.size();
            const QString error = sink && !errorPage ? sink(block) : QString();
            if (!error.isEmpty())
                stop(error);
        }
    };
    if (!head) {
        connect(reply, &QNetworkReply::metaDataChanged, &scope, [&] {
            // An error page reaches nobody; the reply ends with its error.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // Status 0 means no HTTP status is known yet. A non-2xx page is still read, and its
            // error comes from the reply or the status check after the loop.
            if (status != 0 && (status < 200 || status > 299)) {
                errorPage = true;
                return;
            }
            if (isHtml(reply)) {
                stop(QStringLiteral("HTML のページが返されました。"));
                return;
            }
            bool ok = false;
            // Refuses before the body arrives; ok stays false when the header is absent, and the
            // running total is then checked in drain.
            const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
            if (ok && announced > limit)
                tooLong();
        });
        connect(reply, &QNetworkReply::readyRead, &scope, drain);
    }
    // TLS errors are left unignored: the reply then ends in an error.
    connect(reply, &QNetworkReply::downloadProgress, &scope, [&, withProgress](qint64 done, qint64 total) {
        if (withProgress && m_progress) {
            m_progress->setAmount(done, total);
            m_progress->setText(QString::number(done) + QStringLiteral(" / ") + QString::number(total)
                                + QStringLiteral(" Bytes"));
        }
        // Runs on every progress report, so a stop asked for by the user or by abort() takes
        // effect while data flows.
        if (m_abort || (m_progress && m_progress->stopRequested()))
            reply->abort();
    });
    // The time-out above restarts with every byte; this one does not.
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &scope, [&] {
        stop(QStringLiteral("応答が %1 秒以内に終わりませんでした。").arg(m_settings.cloudDeadline / 1000.0));
    });
    // At least 1 ms, so a zero or negative setting still ends the wait.
    deadline.start(qMax(1, m_settings.cloudDeadline));
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // An abort asked for before the loop ends the request at once.
    if (m_abort)
        reply->abort();
    // Skips the loop when finished was already emitted, since quit would never come.
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();
    // Picks up bytes left in the reply when finished arrived.
    if (!head)
        drain();
    m_current = nullptr;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.headers = reply->rawHeaderPairs();
    // Aborted means cancelled by abort() or a progress stop, not by stop(); the error precedence
    // below is stop reason, then network error, then HTTP status.
    r.aborted = stopped.isEmpty() && reply->error() == QNetworkReply::OperationCanceledError;
    if (!stopped.isEmpty())
        r.error = stopped;
    else if (reply->error() != QNetworkReply::NoError)
        r.error = reply->errorString();
    else if (r.status < 200 || r.status > 299)
        r.error = QStringLiteral("HTTP ") + QString::number(r.status);
    r.ok = r.error.isEmpty();
    QObject::disconnect(reply, nullptr, &loop, nullptr);
    // A reply that ended on its own is freed from the event loop; its connection stays with the
    // manager for reuse.
    if (stopped.isEmpty() && !r.aborted) {
        reply->deleteLater();
        return r;
    }
    // A stopped reply's connection may go on reading what the server still
    // sends; a manager of its own closes it, and the next request opens a new one.
    delete reply;
    delete m_net;
    m_net = new QNetworkAccessManager(this);
    m_net->setTransferTimeout(10000);
    return r;
}

// An unset address counts the file as checked without offering it. A failure with no HTTP status
// returns without counting the file. An error status counts it as checked with no length or tag.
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
        // An empty Reply has no headers, so fileCheck sees length 0 and logs the file as failed.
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
    // Clearing the saved tag when the local copy is missing makes any nonempty remote tag read as
    // an update; only these two files live in the program folder.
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
    // The last file checked sounds the beep, sets the summary status and reports whether anything
    // can be downloaded.
    if (m_completed == FileCount) {
        emit beep();
        setStatus(m_updateFound ? QStringLiteral("ダウンロードできるファイルがあります。")
                                : QStringLiteral("更新するファイルは見つかりませんでした。"));
        emit checksFinished(m_updateFound);
    }
}

// The version.txt HEAD only shows whether the site answers. Its failure is logged but the file
// checks still run, unless an abort stops the loop. Earlier results are not cleared here.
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

// GETs version.txt capped at kMaxBuildFile bytes and reads the first line as an integer:
// "1234\r\n" gives first line "1234\r", trimmed to 1234, which is then compared with kBuildNumber.
CloudUpdate::Build CloudUpdate::checkBuild()
{
    log(QStringLiteral("本体更新確認中..."));
    const QUrl v = versionUrl();
    if (v.isEmpty()) {
        log(notSet(QStringLiteral("version.txt"), QStringLiteral("cloud_repository_url")));
        return Build::NotSet;
    }
    QByteArray received;
    const Reply r = request(v, false, true, [&received](const QByteArray &block) {
        received += block;
        return QString();
    }, kMaxBuildFile);
    if (!r.ok) {
        log(r.error);
        m_downloadFailed = true;
    }
    // An error page is no build number.
    const QByteArray body = r.ok ? received : QByteArray();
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
    // Kept so that callers can show the remote build after a Newer or Older result.
    m_remoteBuild = n;
    if (n == kBuildNumber) {
        log(QStringLiteral("本体は最新版です (ビルドNo.") + QString::number(kBuildNumber) + u')');
        return Build::UpToDate;
    }
    return n > kBuildNumber ? Build::Newer : Build::Older;
}

// GETs FILE, handing its body to SINK: empty when the whole announced length
// arrived, else the reason it did not.
QString CloudUpdate::tooLarge(File file) const
{
    // Compares the length announced by the HEAD with the file's cap: a 70 MB history archive
    // exceeds 64 MB and is refused before any transfer.
    if (m_length[file] <= kMaxDownload[file])
        return QString();
    return QStringLiteral("%1 が大きすぎます (%2 Bytes、上限 %3 Bytes)。")
        .arg(QLatin1String(kNames[file]))
        .arg(m_length[file])
        .arg(kMaxDownload[file]);
}

// LIMIT is the announced length, so a body that runs longer is stopped and one that ends shorter,
// e.g. 900 of 1000 bytes, is reported. m_downloadFailed is set only for transfers that show
// progress.
QString CloudUpdate::receive(File file, bool withProgress, const Sink &sink)
{
    if (const QString error = tooLarge(file); !error.isEmpty())
        return error;
    const Reply r = request(url(file), false, withProgress, sink, m_length[file]);
    if (!r.ok) {
        if (withProgress)
            m_downloadFailed = true;
        return r.error;
    }
    if (r.received != m_length[file])
        return QStringLiteral("受信データが短すぎます (%1 / %2 Bytes)。").arg(r.received).arg(m_length[file]);
    return QString();
}

QString CloudUpdate::folder(const QString &setting, bool create)
{
    // A relative setting resolves against the program folder ("dat" under /app gives /app/dat); an
    // absolute one stays as it is. Returns empty when creating the folder fails.
    const QString path = QDir::cleanPath(QDir(m_dir).absoluteFilePath(setting));
    if (create && !QFileInfo(path).isDir()) {
        log(QStringLiteral("ディレクトリ作成: ") + QDir::toNativeSeparators(path));
        if (!QDir().mkpath(path))
            return QString();
    }
    return path;
}

// A text file streamed into PATH as it arrives: the old file is replaced only
// once all of the announced length came and it reads as its kind.
bool CloudUpdate::downloadText(File file, const std::function<QString()> &target, bool withProgress,
                               const Texts &texts)
{
    log(texts.name + QStringLiteral(" をダウンロード中..."));
    if (const QString error = tooLarge(file); !error.isEmpty()) {
        log(error);
        log(texts.failedLog);
        setStatus(texts.failedStatus);
        fail();
        return false;
    }
    // Asked only after the size check, so a folder is created only when the download may go ahead.
    const QString path = target();
    if (path.isEmpty()) {
        setStatus(texts.saveFailedStatus);
        log(QStringLiteral("フォルダーを作れません。"));
        fail();
        return false;
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        setStatus(texts.saveFailedStatus);
        log(QDir::toNativeSeparators(path) + QStringLiteral(": ") + out.errorString());
        fail();
        return false;
    }
    LineShape shape(file);
    QString writeError;
    // Returning the write error from the sink stops the transfer at the first failed write.
    QString error = receive(file, withProgress, [&](const QByteArray &block) {
        shape.feed(block);
        if (out.write(block) != block.size())
            writeError = QDir::toNativeSeparators(path) + QStringLiteral(": ") + out.errorString();
        return writeError;
    });
    // Tested before the receive error, because a write failure also comes back from receive as the
    // stop reason and must be reported as a save failure.
    if (!writeError.isEmpty()) {
        out.cancelWriting();
        setStatus(texts.saveFailedStatus);
        log(writeError);
        fail();
        return false;
    }
    // The shape is judged only after the full length arrived.
    if (error.isEmpty() && !shape.ok())
        error = notOfKind(texts.name);
    if (!error.isEmpty()) {
        out.cancelWriting();
        log(error);
        log(texts.failedLog);
        setStatus(texts.failedStatus);
        fail();
        return false;
    }
    if (!out.commit()) {
        setStatus(texts.saveFailedStatus);
        log(QDir::toNativeSeparators(path) + QStringLiteral(": ") + out.errorString());
        fail();
        return false;
    }
    emit beep();
    log(texts.savedLog);
    // The tag is stored only after commit, so a failed file is offered again next time.
    savedTag(file) = m_tag[file];
    // fail() clears this and each success sets it, so it follows the last file handled.
    m_closeOk = true;
    return true;
}

void CloudUpdate::handleMame32j()
{
    const QString name = QStringLiteral("mame32j.lst");
    const QString path = QDir(m_dir).filePath(name);
    downloadText(Mame32j, [path] { return path; }, true,
                 {name, name + QStringLiteral(" のダウンロードに失敗しました。"),
                  name + QStringLiteral(" ファイルのダウンロードに失敗しました。"), QStringLiteral("ファイルの保存に失敗しました。"),
                  name + QStringLiteral(" を保存。")});
}

// Writes version.ini into the configured folder, which is created when missing.
void CloudUpdate::handleVersion()
{
    const Texts texts{QStringLiteral("version.ini"), QStringLiteral("Version.ini のダウンロードに失敗しました。"),
                      QStringLiteral("ファイルのダウンロードに失敗しました。"),
                      QStringLiteral("Version.ini ファイルの保存に失敗しました。"), QStringLiteral("Version.ini を保存。")};
    downloadText(Version, [this] {
        const QString dir = folder(m_settings.versionIniDirectory, true);
        // Saved under the name the version folders are read from.
        return dir.isEmpty() ? QString() : QDir(dir).filePath(QStringLiteral("version.ini"));
    }, true, texts);
}

// The archive goes to a temporary file as it arrives; from it only the one
// member the program reads is unpacked.
void CloudUpdate::handleArchive(File file)
{
    const QString base = file == Mameinfo ? QStringLiteral("mameinfo") : QStringLiteral("history");
    const QString label = base + QStringLiteral(".dat(zip)");
    const QString saveFailed = label + QStringLiteral(" ファイルの保存に失敗しました。");
    log(label + QStringLiteral(" をダウンロード中..."));
    // The XXXXXX is replaced with a unique part, and the file is removed when this object goes out
    // of scope.
    QTemporaryFile archive(QDir(QDir::tempPath()).filePath(QStringLiteral("kestrelan-XXXXXX.zip")));
    if (!archive.open()) {
        setStatus(saveFailed);
        log(archive.errorString());
        fail();
        return;
    }
    QString writeError;
    const QString error = receive(file, true, [&](const QByteArray &block) {
        if (archive.write(block) != block.size())
            writeError = archive.errorString();
        return writeError;
    });
    // Flushed so that libzip, opening the archive by name, reads every byte written.
    if (!writeError.isEmpty() || !archive.flush()) {
        setStatus(saveFailed);
        log(writeError.isEmpty() ? archive.errorString() : writeError);
        fail();
        return;
    }
    if (!error.isEmpty()) {
        log(error);
        log(label + QStringLiteral(" のダウンロードに失敗しました。"));
        setStatus(QStringLiteral("ファイルのダウンロードに失敗しました。"));
        fail();
        return;
    }
    // The dat folder is created only after the archive arrived whole.
    const QString dir = folder(m_settings.datDirectory, true);
    if (dir.isEmpty()) {
        setStatus(saveFailed);
        log(QStringLiteral("フォルダーを作れません。"));
        fail();
        return;
    }
    emit beep();
    log(label + QStringLiteral(" を保存。"));
    const QString member = base + QStringLiteral(".dat");
    // The member keeps its name in the dat folder; unpackMember replaces the old file only when
    // every check passes.
    const QString unpackError = unpackMember(archive.fileName(), member, QDir(dir).filePath(member), file);
    if (!unpackError.isEmpty()) {
        setStatus(saveFailed);
        log(unpackError);
        fail();
        return;
    }
    log(base + QStringLiteral(".dat を解凍。"));
    savedTag(file) = m_tag[file];
    m_closeOk = true;
}

// Runs without progress, so its failure does not set m_downloadFailed; m_messUpdated records a
// replaced mess.flt.
void CloudUpdate::handleMessflt()
{
    const QString name = QStringLiteral("mess.flt");
    const QString path = QDir(m_dir).filePath(name);
    if (downloadText(Messflt, [path] { return path; }, false,
                     {name, name + QStringLiteral(" のダウンロードに失敗しました。"),
                      name + QStringLiteral(" ファイルのダウンロードに失敗しました。"),
                      QStringLiteral("ファイルの保存に失敗しました。"), name + QStringLiteral(" を保存。")}))
        m_messUpdated = true;
}

// Uses m_length and m_tag from the last checks, taking the files in a fixed order, each only when
// hasUpdate holds.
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
