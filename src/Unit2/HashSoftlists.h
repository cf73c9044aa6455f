#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// MAME's software lists read where MAME reads them from (the folders of its
// "hashpath" setting), in the form its -listsoftware prints them: that dump
// takes MAME far longer than reading the files does.
namespace HashSoftlists {

// The folders of the "hashpath" line of MAME's -showconfig output, in order,
// made absolute against MAMEDIR (MAME's working folder). Nothing, and a
// REASON, when there is no such line or it names a folder in a way this
// reader does not follow as MAME does.
std::optional<QStringList> hashFolders(const QByteArray &showConfig, const QString &mameDir, QString *reason);

// One list file as -listsoftware prints the list, with the lines the import
// reads: the list's line, each item's software, description, year, publisher
// and info lines, and the list's end line.
struct Parsed {
    QByteArray mameForm;
    int items = 0;
};
// NAME is the list's name (the file's). Nothing, and a REASON, when the file
// is not well-formed or holds what this reader cannot print as MAME would.
std::optional<Parsed> parseList(const QByteArray &xml, const QString &name, QString *reason);

// The two readers behind parseList, apart: the plain one gives up (nothing)
// on any file it does not read exactly as expat does, which the expat one
// then reads.
std::optional<Parsed> parseListPlain(const QByteArray &xml, const QString &name);
std::optional<Parsed> parseListExpat(const QByteArray &xml, const QString &name, QString *reason);

// The list files of MAME's hash folders: each folder's NAME.xml files and the
// members of the archives beside it (FOLDER.zip, FOLDER.7z), which MAME also
// looks into.
class Folders {
public:
    // What is kept of each list that parsed: CONVERT's result for its MAME form.
    using Convert = std::function<QByteArray(const QString &name, const Parsed &parsed)>;
    Folders(QStringList folders, QString mameDir, Convert convert);

    // Reads every list file. False, with reason(), when a folder, file or
    // archive cannot be read, a file does not parse, or a list may be where
    // this reader does not look; STOP ends the read early (also false).
    bool read(const std::function<bool()> &stop);

    struct Entry {
        QByteArray kept;       // CONVERT's result
        int items = 0;
        qsizetype formSize = 0; // bytes of the MAME form, which -listsoftware prints with more
    };
    enum class Found { Yes, No, Unsure };
    // Where MAME finds list NAME first, in *KEPT. No: MAME prints no such
    // list (no file anywhere, or one without items).
    Found find(const QString &name, const Entry **kept, QString *reason) const;

    QString reason() const { return m_reason; }

    // Another thread may take a share of the files: for each folder, HELP is
    // handed WORK, which reads and converts files until none is left. It may
    // run on any thread, at once, later or not at all, also after read() ends.
    using Help = std::function<void(std::function<void()> work)>;
    void setHelp(Help help) { m_help = std::move(help); }

private:
    struct FileJobs;
    struct Place {
        QHash<QString, Entry> lists;     // by file or member name without ".xml"
        QHash<QString, QString> folded;  // lower-case name -> name, for archives
        bool archive = false;
    };
    bool readFolder(const QString &folder, const std::function<bool()> &stop);
    bool readArchive(const QString &path, bool sevenZip, const std::function<bool()> &stop);
    bool keep(Place &place, const QString &name, const QByteArray &xml, const QString &where);
    bool fail(const QString &reason);

    QStringList m_folders;
    QString m_mameDir;
    Convert m_convert;
    Help m_help;
    std::vector<Place> m_places; // in MAME's order of looking
    QString m_reason;
    QString m_above; // an archive above a folder, where MAME would also look
};

} // namespace HashSoftlists
