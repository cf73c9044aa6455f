#include "Unit2/CatalogueBuilder.h"

#include "Common/CatalogueFile.h"
#include "Common/Progress.h"
#include "Common/TextFile.h"
#include "Common/TextSet.h"
#include "Common/XmlText.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <future>

namespace CatalogueBuilder {

QString listXmlFailedMessage()
{
    return QStringLiteral("listxmlファイルが正しく出力されていません。");
}

QString softlistRefsFailedMessage(const QString &path)
{
    return QStringLiteral("「%1」書き込み失敗。").arg(QDir::toNativeSeparators(path));
}

QStringList makerPieces(const QString &maker)
{
    static const std::pair<const char *, const char *> replacements[] = {
        {"licensed from ", ""}, {" license", ""}, {" licence", ""}, {"?", ""},
        {", supported by ", "\t"}, {", distributed by ", "\t"}, {"[", ""}, {")", ""},
        {"(", "\t"}, {"]", "\t"}, {" / ", "\t"}, {"/", "\t"}, {"\t \t", "\t"},
        {"<unknown>", "zzz<unknown>"},
    };
    QString s = maker;
    for (const auto &[find, with] : replacements)
        s.replace(QString::fromUtf8(find), QString::fromUtf8(with));
    QStringList pieces;
    for (QStringView piece : QStringView(s).split(u'\t')) {
        QString p = piece.toString();
        if (p == QLatin1String("Ameri"))
            p = QStringLiteral("Ameri_");
        else if (p == QLatin1String("Soft"))
            p = QStringLiteral("Soft_");
        pieces.append(TextFile::trimmed(p).toString());
    }
    return pieces;
}

namespace {

// An Aho-Corasick automaton over the names of the rows, each followed by a
// blank. Names of one character are left out: they absorb nothing.
class NameMatcher {
public:
    explicit NameMatcher(const std::vector<MakerRow> &rows)
    {
        m_nodes.emplace_back();
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            const QString &name = rows[static_cast<size_t>(i)].Maker;
            if (name.size() <= 1)
                continue;
            int node = 0;
            for (QChar c : name)
                node = child(node, c.unicode());
            node = child(node, u' ');
            m_nodes[static_cast<size_t>(node)].row = i;
        }
        link();
    }

    // Calls FOUND(row) for every name that occurs in TEXT, once per occurrence.
    template <typename Found>
    void scan(QStringView text, Found found) const
    {
        int state = 0;
        for (QChar ch : text) {
            const char16_t c = ch.unicode();
            int next = -1;
            while ((next = step(state, c)) < 0 && state != 0)
                state = m_nodes[static_cast<size_t>(state)].fail;
            state = next < 0 ? 0 : next;
            for (int t = firstEnd(state); t > 0; t = m_nodes[static_cast<size_t>(t)].output)
                found(m_nodes[static_cast<size_t>(t)].row);
        }
    }

private:
    struct Node {
        int fail = 0;
        int row = -1;    // the row whose name ends here
        int output = 0;  // the nearest node down the fail chain where a name ends; 0 for none
        std::vector<std::pair<char16_t, int>> children;
    };

    static quint64 key(int node, char16_t c) { return (quint64(quint32(node)) << 16) | c; }
    // NODE itself when a name ends there, else the next node down its fail chain where one does.
    int firstEnd(int node) const
    {
        const Node &n = m_nodes[static_cast<size_t>(node)];
        return n.row >= 0 ? node : n.output;
    }
    int step(int node, char16_t c) const { return m_edges.value(key(node, c), -1); }

    int child(int node, char16_t c)
    {
        const int existing = step(node, c);
        if (existing >= 0)
            return existing;
        const int made = static_cast<int>(m_nodes.size());
        m_nodes.emplace_back();
        m_nodes[static_cast<size_t>(node)].children.emplace_back(c, made);
        m_edges.insert(key(node, c), made);
        return made;
    }

    // Fail and output links, breadth first.
    void link()
    {
        std::vector<int> queue;
        for (const auto &[c, v] : m_nodes[0].children)
            queue.push_back(v);
        for (size_t q = 0; q < queue.size(); ++q) {
            const int u = queue[q];
            for (const auto &[c, v] : m_nodes[static_cast<size_t>(u)].children) {
                int f = m_nodes[static_cast<size_t>(u)].fail;
                int to = -1;
                while ((to = step(f, c)) < 0 && f != 0)
                    f = m_nodes[static_cast<size_t>(f)].fail;
                Node &n = m_nodes[static_cast<size_t>(v)];
                n.fail = to < 0 ? 0 : to;
                n.output = firstEnd(n.fail);
                queue.push_back(v);
            }
        }
    }

    std::vector<Node> m_nodes;
    QHash<quint64, int> m_edges;
};

// For each row, the other rows whose name followed by a blank holds the
// row's name followed by a blank, in table order.
std::vector<std::vector<int>> rowsHolding(const std::vector<MakerRow> &rows)
{
    std::vector<std::vector<int>> holders(rows.size());
    const NameMatcher matcher(rows);
    for (int j = 0; j < static_cast<int>(rows.size()); ++j) {
        matcher.scan(QString(rows[static_cast<size_t>(j)].Maker + u' '), [&](int i) {
            std::vector<int> &h = holders[static_cast<size_t>(i)];
            if (i != j && (h.empty() || h.back() != j))
                h.push_back(j);
        });
    }
    return holders;
}

} // namespace

std::vector<MakerRow> makerTable(const QStringList &pieces)
{
    // Each text once, in the order first met, sorted stably: the rows come
    // out as from sorting every piece and keeping each text's first place,
    // at a small part of the comparisons (a few thousand texts, not tens of
    // thousands of pieces).
    QHash<QString, int> counts;
    QStringList sorted;
    for (const QString &p : pieces) {
        int &count = counts[p];
        if (count++ == 0)
            sorted.append(p);
    }
    QCollator collator = userCollator();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    std::vector<MakerRow> rows;
    for (const QString &p : sorted) {
        if (!p.isEmpty())
            rows.push_back({p, counts.value(p), false});
    }

    // A row absorbs every other row in which its name, followed by a blank,
    // occurs inside that row's name followed by a blank. All names are
    // looked for in all names at once, in time linear in their length.
    const std::vector<std::vector<int>> holders = rowsHolding(rows);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        MakerRow &row = rows[static_cast<size_t>(i)];
        if (row.Clone || row.Maker.size() <= 1)
            continue;
        for (int j : holders[static_cast<size_t>(i)]) {
            row.Count += rows[static_cast<size_t>(j)].Count;
            rows[static_cast<size_t>(j)].Clone = true;
        }
    }
    return rows;
}

QString makerLine(const std::vector<MakerRow> &rows)
{
    QString line;
    // Every row takes part, the first one too: skipping it would hide a real maker.
    for (const MakerRow &row : rows) {
        if (row.Clone || row.Count < 10)
            continue;
        QString name = row.Maker;
        if (name == QLatin1String("zzz<unknown>"))
            name = QStringLiteral("<unknown>");
        if (name.size() > 1)
            line += name + u'\t';
    }
    return TextFile::trimmed(line).toString();
}

QString yearLine(const std::vector<TRecordset> &records)
{
    TextSet years;
    for (const TRecordset &r : records)
        years.insert(r.Year);
    QStringList list = years.sorted();
    if (!list.isEmpty() && list.first() == QLatin1String("????"))
        list.append(list.takeFirst());
    return list.join(u'\t');
}

QString cpuLine(const QStringList &cpuNames)
{
    QString line = cpuNames.join(u'\t');
    ListXmlParser::cleanCpuText(line);
    return line;
}

QString soundLine(const QStringList &soundNames)
{
    QString line = soundNames.join(u'\t');
    line.replace(u'_', u' ');
    return line;
}

Catalogue build(ListXmlParser::Result parsed, const QString &previousVersion, Progress *progress)
{
    Catalogue c;
    c.records = std::move(parsed.records);
    c.versionText = parsed.build.value_or(previousVersion);
    {
        // Sorting positions and moving each record once is far cheaper than
        // letting the sort shuffle the big records themselves.
        std::vector<int> order(c.records.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
        const std::vector<TRecordset> &in = c.records;
        // (each place then holds the position of the record that belongs there)
        std::stable_sort(order.begin(), order.end(), [&in](int a, int b) {
            return TextFile::compareAsciiCI(in[static_cast<size_t>(a)].ZipName, in[static_cast<size_t>(b)].ZipName) < 0;
        });
        // MAME's list is nearly in order already: put the records in place
        // one cycle of the permutation at a time, which moves only those out of place.
        std::vector<TRecordset> &r = c.records;
        for (size_t start = 0; start < order.size(); ++start) {
            if (order[start] < 0 || order[start] == static_cast<int>(start))
                continue;
            TRecordset held = std::move(r[start]);
            size_t at = start;
            for (;;) {
                const size_t from = static_cast<size_t>(order[at]);
                order[at] = -1;
                if (from == start) {
                    r[at] = std::move(held);
                    break;
                }
                r[at] = std::move(r[from]);
                at = from;
            }
        }
    }

    if (progress)
        progress->setText(QStringLiteral("マスタ検索中..."));
    // The first master of each name, as a search from the start would find it.
    QHash<QString, int> masters;
    for (int i = c.size() - 1; i >= 0; --i) {
        if (c[i].Master)
            masters.insert(c[i].ZipName, i);
    }
    for (int i = 0; i < c.size(); ++i) {
        TRecordset &r = c[i];
        r.ID = static_cast<quint16>(i);
        r.IDString = QString::number(i);
        r.DescJ = r.DescE;
        r.Kana = r.DescE;
        if (r.CloneOf.isEmpty())
            r.MasterID = static_cast<quint16>(i);
        else
            r.MasterID = static_cast<quint16>(masters.value(r.CloneOf, kNoRecord));
    }

    if (progress)
        progress->setText(QStringLiteral("メーカー名の絞り込み..."));
    QStringList pieces;
    pieces.reserve(c.size() * 2);
    QHash<QString, QStringList> piecesOf; // many records share one maker text
    for (const TRecordset &r : c.records) {
        auto it = piecesOf.find(r.Maker);
        if (it == piecesOf.end())
            it = piecesOf.insert(r.Maker, makerPieces(r.Maker));
        pieces += it.value();
    }
    c.makers = TextFile::splitTab(makerLine(makerTable(pieces)));
    c.years = TextFile::splitTab(yearLine(c.records));
    c.cpus = TextFile::splitTab(cpuLine(parsed.cpuNames));
    c.sounds = TextFile::splitTab(soundLine(parsed.soundNames));
    return c;
}

namespace {

Outcome parseListXml(const QString &xmlPath, const QString &programDir, bool writeSoftlistRefs,
                     const QString &previousVersion, Progress *progress, const Streaming *streaming)
{
    Outcome out;
    if (progress)
        progress->setText(QStringLiteral("データ解析中..."));
    const QDir dir(programDir);
    if (!QDir().mkpath(programDir)) {
        out.messages << QStringLiteral("フォルダ「%1」を作成できません。").arg(QDir::toNativeSeparators(programDir))
                     << listXmlFailedMessage();
        return out;
    }
    // Next to nothing from MAME; a file still being written is judged once it is whole.
    auto tooSmall = [&xmlPath] {
        return !TextFile::isReadableFile(xmlPath) || QFileInfo(xmlPath).size() / 1024 <= 10;
    };
    if (!streaming && tooSmall()) {
        out.messages << listXmlFailedMessage();
        return out;
    }
    ListXmlParser::Result parsed;
    if (streaming) {
        struct Read { // tells the import's progress that the reading has ended, however it ended
            ListXmlParser::Counters *c;
            ~Read() { if (c) c->read.store(true); }
        } read{streaming->counters};
        try {
            parsed = ListXmlParser::parseGrowing(xmlPath, *streaming->growing, streaming->counters, progress);
        } catch (const TextFile::ReadError &) {
            // What a file read whole would have been refused for comes first.
            if (!(progress && progress->stopRequested()) && tooSmall()) {
                out.messages << listXmlFailedMessage();
                return out;
            }
            throw;
        }
        if (tooSmall()) {
            out.messages << listXmlFailedMessage();
            return out;
        }
    } else {
        parsed = ListXmlParser::parse(xmlPath, progress);
    }
    // An output cut off (MAME stopped, the disk ran full) lacks the machines
    // after the cut; it must not replace anything.
    if (parsed.endedInsideMachine || !parsed.complete) {
        out.messages << listXmlFailedMessage();
        return out;
    }
    // Whether the catalogue may be written is known before anything is
    // written; _master.csv is written in either case.
    QStringList refused;
    const qsizetype machines = static_cast<qsizetype>(parsed.records.size());
    // Too few records make a file the loader refuses as too short.
    const int fewest = CatalogueFile::minimumRecords(parsed.build.value_or(previousVersion));
    if (parsed.records.empty())
        refused << listXmlFailedMessage();
    else if (machines > kMaxRecords)
        refused << QStringLiteral("機種の数が多すぎます（%1 件。最大 %2 件）。").arg(machines).arg(kMaxRecords)
                << listXmlFailedMessage();
    else if (machines < fewest)
        refused << QStringLiteral("機種の数が少なすぎます（%1 件。最低 %2 件）。").arg(machines).arg(fewest)
                << listXmlFailedMessage();
    struct Built {
        Catalogue catalogue;
        MachineInputs::Table inputs;
        QStringList softlistLines;
    };
    const auto built = std::make_shared<Built>();
    out.built = built;
    Catalogue &c = built->catalogue;
    MachineInputs::Table &inputs = built->inputs;
    const QStringList &softlistLines = built->softlistLines = std::move(parsed.softlistLines);
    inputs = std::move(parsed.inputs);

    // The files beside the catalogue are written on the other core while it
    // is built: _master.csv (after what must be written before it), and the
    // controls, which replace their old file only once the catalogue is written.
    const QString master = dir.filePath(QStringLiteral("softlists/_master.csv"));
    auto masterJob = std::async(std::launch::async, [&] {
        if (streaming && streaming->beforeWriting)
            streaming->beforeWriting();
        return !writeSoftlistRefs
            || (dir.mkpath(QStringLiteral("softlists"))
                && TextFile::writeLines(master, softlistLines, TextFile::Encoding::Utf8));
    });
    const QString inputsPath = dir.filePath(MachineInputs::fileName());
    TextFile::PreparedFile inputsFile(inputsPath);
    std::future<bool> inputsJob;
    if (refused.isEmpty()) {
        // The controls' stamp (build and size) tells an old file from the new
        // catalogue's, so a failure here costs the rows their data until the
        // next import, never the catalogue.
        inputs.build = parsed.build.value_or(previousVersion);
        inputs.catalogueSize = static_cast<int>(parsed.records.size());
        inputsJob = std::async(std::launch::async, [&] { return inputsFile.write({MachineInputs::encode(inputs)}); });
        if (streaming && streaming->listRead)
            streaming->listRead();
        c = build(std::move(parsed), previousVersion, progress);
    }

    if (!masterJob.get()) {
        out.messages << softlistRefsFailedMessage(master) << listXmlFailedMessage();
        return out;
    }
    if (!refused.isEmpty()) {
        out.messages << refused;
        return out;
    }
    if (progress)
        progress->setText(QStringLiteral("リソースファイル出力中..."));
    if (!CatalogueFile::write(dir.filePath(CatalogueFile::fileName()), c)) {
        out.messages << QStringLiteral("リソースファイル書き込み失敗。") << listXmlFailedMessage();
        return out;
    }
    if (!inputsJob.get() || !inputsFile.commit())
        out.messages << softlistRefsFailedMessage(inputsPath);
    out.ok = true;
    out.machines = c.size();
    return out;
}

} // namespace

Outcome ParseListXml(const QString &xmlPath, const QString &programDir, bool writeSoftlistRefs,
                     const QString &previousVersion, Progress *progress)
{
    return parseListXml(xmlPath, programDir, writeSoftlistRefs, previousVersion, progress, nullptr);
}

Outcome ParseListXml(const QString &xmlPath, const QString &programDir, bool writeSoftlistRefs,
                     const QString &previousVersion, Progress *progress, const Streaming &streaming)
{
    return parseListXml(xmlPath, programDir, writeSoftlistRefs, previousVersion, progress, &streaming);
}

} // namespace CatalogueBuilder
