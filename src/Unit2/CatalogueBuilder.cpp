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

namespace CatalogueBuilder {

QString listXmlFailedMessage()
{
    return QStringLiteral("listxmlファイルが正しく出力されていません。");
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

std::vector<MakerRow> makerTable(const QStringList &pieces)
{
    QStringList sorted = pieces;
    QCollator collator = userCollator();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    QHash<QString, int> counts;
    for (const QString &p : sorted)
        ++counts[p];
    std::vector<MakerRow> rows;
    QSet<QString> seen;
    for (const QString &p : sorted) {
        if (p.isEmpty() || seen.contains(p))
            continue;
        seen.insert(p);
        rows.push_back({p, counts.value(p), false});
    }

    // A row absorbs every other row in which its name, followed by a blank,
    // occurs inside that row's name followed by a blank. The rows holding a
    // text are found through every text that ends at a blank of their name.
    QHash<QString, std::vector<int>> endingAtBlank;
    for (int j = 0; j < static_cast<int>(rows.size()); ++j) {
        const QString s = rows[static_cast<size_t>(j)].Maker + u' ';
        for (qsizetype blank = s.indexOf(u' '); blank >= 0; blank = s.indexOf(u' ', blank + 1)) {
            for (qsizetype start = 0; start <= blank; ++start) {
                std::vector<int> &holders = endingAtBlank[s.mid(start, blank - start + 1)];
                if (holders.empty() || holders.back() != j)
                    holders.push_back(j);
            }
        }
    }
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        MakerRow &row = rows[static_cast<size_t>(i)];
        if (row.Clone || row.Maker.size() <= 1)
            continue;
        const auto it = endingAtBlank.constFind(row.Maker + u' ');
        if (it == endingAtBlank.constEnd())
            continue;
        for (int j : it.value()) {
            if (j == i)
                continue;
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
    std::stable_sort(c.records.begin(), c.records.end(), [](const TRecordset &a, const TRecordset &b) {
        return TextFile::compareAsciiCI(a.ZipName, b.ZipName) < 0;
    });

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

Outcome ParseListXml(const QString &xmlPath, const QString &programDir, bool writeSoftlistRefs,
                     const QString &previousVersion, Progress *progress)
{
    Outcome out;
    if (progress)
        progress->setText(QStringLiteral("データ解析中..."));
    const QFileInfo info(xmlPath);
    if (!info.exists() || info.size() / 1024 <= 10) {
        out.messages << listXmlFailedMessage();
        return out;
    }
    ListXmlParser::Result parsed = ListXmlParser::parse(xmlPath, progress);

    if (writeSoftlistRefs) {
        const QDir dir(programDir);
        dir.mkpath(QStringLiteral("softlists"));
        TextFile::writeLines(dir.filePath(QStringLiteral("softlists/_master.csv")), parsed.softlistLines,
                             TextFile::Encoding::Utf8);
    }
    if (parsed.records.empty()) {
        out.messages << listXmlFailedMessage();
        return out;
    }
    if (static_cast<qsizetype>(parsed.records.size()) > kMaxRecords) {
        out.messages << QStringLiteral("機種の数が多すぎます（%1 件。最大 %2 件）。")
                            .arg(parsed.records.size())
                            .arg(kMaxRecords)
                     << listXmlFailedMessage();
        return out;
    }
    const Catalogue c = build(std::move(parsed), previousVersion, progress);
    if (progress)
        progress->setText(QStringLiteral("リソースファイル出力中..."));
    if (!CatalogueFile::write(QDir(programDir).filePath(CatalogueFile::fileName()), c)) {
        out.messages << QStringLiteral("リソースファイル書き込み失敗。") << listXmlFailedMessage();
        return out;
    }
    out.ok = true;
    out.machines = c.size();
    return out;
}

} // namespace CatalogueBuilder
