// softlist: the software list window's rows for a system, without the window.
#include "app/tool/Tool.h"

#include "unitSoftwareList/SoftwareLists.h"

#include <QDir>

namespace Tool {

QList<QCommandLineOption> softlistOptions()
{
    return {
        valued("list", "NAME", "the software list to show (default the first)"),
        valued("search", "TEXT", "the search box's text"),
        valued("sort", "N", "1 title ... 5 parent, negative for descending (default 1)"),
        valued("lang", "ja|en", "Japanese or English titles (default ja)"),
    };
}

int runSoftlist(const Call &call)
{
    if (call.args.isEmpty())
        return call.usageError(QStringLiteral("no SYSTEM"));
    if (call.args.size() > 1)
        return call.usageError(QStringLiteral("one SYSTEM only"));
    const QString system = call.args.first();
    const QString lang = call.isSet("lang") ? call.value("lang") : QStringLiteral("ja");
    if (lang != QLatin1String("ja") && lang != QLatin1String("en"))
        return call.usageError(QStringLiteral("--lang: ja or en"));
    int sort = 1;
    if (call.isSet("sort")) {
        bool ok = false;
        sort = call.value("sort").toInt(&ok);
        if (!ok) {
            writeErr(QStringLiteral("--sort: not a number: ") + call.value("sort"));
            return Usage;
        }
    }
    const QString listName = call.value("list");
    SoftwareLists lists;
    QString error;
    if (!lists.init(call.dir, &error)) {
        writeErr(error.isEmpty() ? QStringLiteral("「%1」がありません。")
                                       .arg(QDir::toNativeSeparators(QDir(call.dir).filePath(
                                           SoftwareLists::folderName() + u'/' + SoftwareLists::dataFileName())))
                                 : error);
        return Failed;
    }
    const std::vector<SoftwareList::Entry> entries = SoftwareList::entriesOf(lists, system);
    if (entries.empty()) {
        writeErr(QStringLiteral("%1: no software list").arg(system));
        return Failed;
    }
    QString out;
    const SoftwareList::Entry *chosen = nullptr;
    for (const SoftwareList::Entry &e : entries) {
        out += e.name + u'\t' + lists.lists()[size_t(e.list)].desc + u'\n';
        if (!chosen && (listName.isEmpty() || e.name == listName))
            chosen = &e;
    }
    if (!chosen) {
        writeErr(QStringLiteral("%1: no software list named %2").arg(system, listName));
        return Failed;
    }
    const TSoftlist2 &list = lists.lists()[size_t(chosen->list)];
    const bool japanese = lang == QLatin1String("ja");
    const std::vector<int> rows = SoftwareList::FilterSoftlist(list, call.value("search"), japanese, sort);
    for (int r : rows) {
        const TSoftware &s = list.softwares[size_t(r)];
        out += QStringList{SoftwareList::shownTitle(s, japanese), s.name, s.publisher, s.year, s.cloneof}.join(u'\t')
            + u'\n';
    }
    out += SoftwareList::countText(int(rows.size()), int(list.softwares.size())) + u'\n';
    writeOut(out);
    return Ok;
}

} // namespace Tool
