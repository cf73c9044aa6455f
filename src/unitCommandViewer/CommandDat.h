#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// One zip name of an $info line and the entry it names.
struct TCommandIndex {
    QString zip;
    int idx = -1;
};

// The move-list file: one text per $info entry and the index from zip names
// to entries. Loaded whole; replaced whole by the next load.
class CommandDat {
public:
    static QString fileName() { return QStringLiteral("command.dat"); }
    // The most characters an entry's text holds. Repeated "$end" lines append
    // the section again each time; far above any real entry, this keeps a
    // hostile file from growing one entry without bound.
    static constexpr qsizetype kMaxEntryText = qsizetype(1) << 20;
    // command.dat in DATDIR, else in PROGRAMDIR; empty when neither exists.
    static QString locate(const QString &datDir, const QString &programDir);

    // Reads PATH; false (and empty) when it cannot be opened.
    bool load(const QString &path);
    // Reads the already decoded text of a file.
    void parse(QString text);
    void clear();

    // Entry number of the first index row for ZIP (case-sensitive); -1 for none.
    int find(const QString &zip) const;
    // The game's entry, or its master's when it has none; -1 for none.
    int lookup(const QString &zipName, const QString &zipMaster) const;

    int entryCount() const { return int(m_entries.size()); }
    // The text of entry IDX: its sections, each "$cmd", its lines and "$end",
    // joined with CR LF and trimmed; cut at kMaxEntryText characters. Built
    // when asked for, from the file's text.
    QString entry(int idx) const;
    // Every entry's text, in file order.
    QStringList commandList() const;
    const std::vector<TCommandIndex> &commandIndex() const { return m_index; }

    // Splits an $info value into zip names; returns their number.
    static int SplitZipList(const QString &text, QStringList &list);

    // The sections of an entry text: each title (its first line) and its text.
    struct Sections {
        QStringList titles;
        QStringList texts;
    };
    static Sections splitSections(const QString &entry);

private:
    // A section as appended to an entry: the lines [from, to) of the file,
    // without the directive lines among them, after "$cmd" when one opened it.
    struct Piece {
        int from;
        int to;
        bool cmd;
    };
    QString m_text;
    std::vector<QStringView> m_lines;
    std::vector<std::vector<Piece>> m_entries;
    std::vector<TCommandIndex> m_index;
    QHash<QString, int> m_first; // zip -> entry of its first row
};

// The reader's state as the viewer sees it: what is shown and which section
// the next entry opens at.
class CommandReader {
public:
    enum class Step { Nothing, Clear, Show };

    // Loads command.dat from DATDIR or PROGRAMDIR; false when neither has one.
    bool LoadCommandDat(const QString &datDir, const QString &programDir);
    // A command.dat read elsewhere (on another thread): LOADED as LoadCommandDat() would answer.
    void adopt(CommandDat dat, bool loaded);
    // What the viewer must do for the selected game; ENTRY gets the text to show.
    Step LoadCommand(const QString &zipName, const QString &zipMaster, QString &entry);
    // The section to select among COUNT sections (consumes initialIndex when it applies).
    int chooseSection(int count);

    const CommandDat &dat() const { return m_dat; }
    bool datLoaded = false;
    int currentIndex = -1;
    int initialIndex = -1;

private:
    CommandDat m_dat;
};
