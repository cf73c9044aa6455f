#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <array>
#include <functional>

class Progress;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
struct Settings;

// The check and download of the five cloud data files and of the published
// build number. Requests are awaited in a local event loop, so the window
// that drives it stays responsive; kestrelan-tool runs it headless.
class CloudUpdate : public QObject {
    Q_OBJECT

public:
    enum File { Mame32j, Version, Mameinfo, History, Messflt, FileCount };
    enum class Build { NotSet, Failed, UpToDate, Newer, Older };

    // SETTINGS supplies the base addresses and folders, and receives the tags.
    CloudUpdate(const QString &programDir, Settings &settings, QObject *parent = nullptr);
    ~CloudUpdate() override;

    void setProgress(Progress *progress) { m_progress = progress; }

    // Resets the state of one showing.
    void reset();
    // The HEAD requests in order, each completed one followed by its file check.
    void runChecks();
    // The build number: GET version.txt and compare it with ours.
    Build checkBuild();
    // Downloads, saves and unpacks every file that has an update.
    void download();
    // Stops the transfer under way at its next block; it then counts as failed.
    void abort();

    QUrl url(File file) const;
    QUrl versionUrl() const;
    QUrl downloadPage() const;

    int completedChecks() const { return m_completed; }
    bool updateFound() const { return m_updateFound; }
    bool downloadFailed() const { return m_downloadFailed; }
    bool wasMESSFltUpdated() const { return m_messUpdated; }
    // The close result: true (OK) after the last handled file was saved.
    bool closeOk() const { return m_closeOk; }
    // False once any step failed (a check, a download, a save).
    bool allSucceeded() const { return !m_anyFailed; }
    int remoteBuild() const { return m_remoteBuild; }
    const QString &remoteTag(File file) const { return m_tag[file]; }
    qint64 remoteLength(File file) const { return m_length[file]; }
    bool hasUpdate(File file) const;

    static QString savedTagName(File file);
    // What a check's response headers say of its file: LENGTH from Content-Length, TAG
    // from ETag (the last of each; names in any letter case). A negative length becomes 0.
    static void readFileHeaders(const QList<QPair<QByteArray, QByteArray>> &headers, qint64 &length, QString &tag);

signals:
    void logLine(const QString &line);
    void statusChanged(const QString &status);
    void beep();
    void checksFinished(bool updateFound);

private:
    struct Reply {
        bool ok = false;         // a 2xx response that arrived whole
        bool aborted = false;
        int status = 0;
        qint64 received = 0;     // body bytes handed to the sink
        QString error;
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    // Takes one block of a body as it arrives; returns an error text that stops the transfer.
    using Sink = std::function<QString(const QByteArray &block)>;
    // A GET hands its body to SINK block by block and is stopped once it passes
    // LIMIT bytes, is an HTML page, or outlasts the deadline setting.
    Reply request(const QUrl &url, bool head, bool withProgress, const Sink &sink = Sink(), qint64 limit = 0);
    void head(File file);
    void fileCheck(File file, const Reply &r);
    QString receive(File file, bool withProgress, const Sink &sink);
    QString tooLarge(File file) const;
    void log(const QString &line);
    void setStatus(const QString &status);
    void fail();
    QString &savedTag(File file) const;
    QString folder(const QString &setting, bool create);
    struct Texts {
        QString name;           // as the log names it
        QString failedLog;      // the download failed
        QString failedStatus;
        QString saveFailedStatus;
        QString savedLog;
    };
    // TARGET gives the path to save to once the download is allowed; empty when its folder cannot be made.
    bool downloadText(File file, const std::function<QString()> &target, bool withProgress, const Texts &texts);
    void handleMame32j();
    void handleVersion();
    void handleArchive(File file);
    void handleMessflt();

    QString m_dir;
    Settings &m_settings;
    QNetworkAccessManager *m_net;
    Progress *m_progress = nullptr;
    QNetworkReply *m_current = nullptr;
    std::array<QString, FileCount> m_tag;
    std::array<qint64, FileCount> m_length{};
    int m_completed = 0;
    int m_remoteBuild = 0;
    bool m_updateFound = false;
    bool m_downloadFailed = false;
    bool m_abort = false;
    bool m_messUpdated = false;
    bool m_closeOk = false;
    bool m_anyFailed = false;
};

// Unpacks the one member MEMBER at the top level of the ZIP archive ARCHIVE
// into TARGET and leaves every other member alone. The old TARGET is
// replaced only when the member was read to its end within the size cap, its
// CRC matched and it reads as a file of KIND. Returns an error text, empty on success.
QString unpackMember(const QString &archive, const QString &member, const QString &target, CloudUpdate::File kind);
