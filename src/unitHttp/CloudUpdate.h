#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <array>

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
        QString error;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    Reply request(const QUrl &url, bool head, bool withProgress);
    void head(File file);
    void fileCheck(File file, const Reply &r);
    bool fetch(File file, const QString &name, bool withProgress, QByteArray &body);
    void log(const QString &line);
    void setStatus(const QString &status);
    void fail();
    QString &savedTag(File file) const;
    QString folder(const QString &setting, bool create);
    bool downloadIntoProgramFolder(File file, const QString &name, bool withProgress);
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

// Writes DATA to PATH, replacing the old file only once all of it is written.
// Returns an error text, empty on success.
QString saveWhole(const QString &path, const QByteArray &data);

// Unpacks every regular member of the ZIP archive ARCHIVE into FOLDER.
// A member whose name would land outside FOLDER refuses the whole archive
// before anything is written. Returns an error text, empty on success.
QString unpackArchive(const QString &archive, const QString &folder);
