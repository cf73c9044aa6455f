#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <memory>

struct zip;
struct archive;

// Where a picture is: a file, or a member of an archive.
struct PictureSource {
    QString file;   // the picture's file, or the archive that holds it
    QString member; // empty for a file

    bool isEmpty() const { return file.isEmpty(); }
    bool inArchive() const { return !member.isEmpty(); }
    // The file, or ARCHIVE/MEMBER.
    QString path() const { return member.isEmpty() ? file : file + u'/' + member; }
    bool operator==(const PictureSource &o) const { return file == o.file && member == o.member; }
    bool operator!=(const PictureSource &o) const { return !(*this == o); }
};

// One archive of pictures (KIND.zip or KIND.7z). Its directory is read when
// it is opened; a member is read on its own, without unpacking the others.
class PictureArchive {
public:
    // The largest member read as a picture. Collections' largest scans stay well below it.
    static constexpr qint64 kPictureLimit = qint64(64) << 20;

    // Opens PATH (a .7z by its name, anything else as a zip) and reads its
    // directory; isOpen() is false for a file that is no readable archive.
    PictureArchive(const QString &path, qint64 limit = kPictureLimit);
    ~PictureArchive();
    PictureArchive(const PictureArchive &) = delete;
    PictureArchive &operator=(const PictureArchive &) = delete;

    bool isOpen() const { return m_open; }
    int memberCount() const { return static_cast<int>(m_entries.size()); }
    // Member names compare without regard to case, with "/" or "\" between
    // folders; a top folder named as the archive ("snap/" in snap.zip) may be left out.
    bool contains(const QString &name) const;
    // The bytes of member NAME; empty when it is absent, claims or holds
    // more than the limit, or does not read to its end intact.
    QByteArray read(const QString &name);

    static QString key(QString name);

private:
    struct Entry {
        qint64 index = 0;
        qint64 size = -1; // -1: the directory does not tell
    };
    bool openZip();
    bool open7z();
    void addEntry(const QString &name, qint64 index, qint64 size);
    QByteArray readZip(const Entry &e);
    QByteArray read7z(const Entry &e);
    bool restart7z();
    void close7z();

    QString m_path;
    QString m_top; // the top folder that may be left out, as a key with its "/"
    qint64 m_limit;
    bool m_open = false;
    QHash<QString, Entry> m_entries;
    zip *m_zip = nullptr;
    // A 7z is read front to back: the reader stays where the last member ended,
    // so the next game in the list (usually further on) is reached without starting over.
    archive *m_7z = nullptr;
    qint64 m_7zNext = 0;
};

// The archives of the picture folders, each opened once and kept; opened
// again only when its file changes (size, time or replacement).
class PictureArchives {
public:
    explicit PictureArchives(qint64 limit = PictureArchive::kPictureLimit) : m_limit(limit) {}

    // The archive at PATH, or null when there is none or it cannot be read.
    std::shared_ptr<PictureArchive> archive(const QString &path);

private:
    struct Slot {
        qint64 size = -1;
        QDateTime modified;
        QDateTime changed;
        std::shared_ptr<PictureArchive> archive;
    };
    QHash<QString, Slot> m_slots;
    qint64 m_limit;
};
