// list: the rows of the game list.
#include "app/tool/Tool.h"

#include "Common/DetailFilter.h"
#include "Common/FilterState.h"
#include "Common/GameList.h"
#include "Common/Library.h"
#include "Common/MachineInputs.h"
#include "Common/Settings.h"

namespace Tool {

namespace {
// The options that choose rows; without any, the list is the one saved at the last close.
const char *const kFilterOptions[] = {"search", "mode", "etc",  "maker", "year",   "cpu",
                                      "sound",  "version", "hide", "sort", "english",
                                      "players", "buttons", "control", "years", "category"};

// The second filter row's options into Q; an error text for a value that is none.
QString detailOptions(const Call &call, const DetailIndex &index, DetailQuery &q, int &status)
{
    // status starts as Usage, so every early return below is a usage error except the unknown
    // category, which sets Failed. Success sets Ok and returns an empty text.
    status = Usage;
    if (call.isSet("players")) {
        // playersOf returns 0 for a value it does not recognise and sets q.simultaneous through
        // the pointer.
        q.players = DetailFilter::playersOf(call.value("players"), &q.simultaneous);
        if (q.players == 0)
            return QStringLiteral("--players: 1, 2, 3-4 or more (2sim, 3-4sim, moresim: at once, by nplayers.ini)");
    }
    if (call.isSet("buttons")) {
        bool ok = false;
        q.buttons = call.value("buttons").toInt(&ok);
        // Any count from 1 through 255 is accepted; anything else, or text that is not a number,
        // is refused.
        if (!ok || q.buttons < 1 || q.buttons > 255)
            return QStringLiteral("--buttons: a number of at least 1");
    }
    if (call.isSet("control")) {
        // A negative kind means an unknown name. The error lists every name in controlKinds.
        q.control = DetailFilter::controlKindOf(call.value("control"));
        if (q.control < 0) {
            QStringList names;
            for (const DetailFilter::ControlKind &k : DetailFilter::controlKinds())
                names << QString::fromLatin1(k.name);
            return QStringLiteral("--control: one of ") + names.join(QStringLiteral(", "));
        }
    }
    // On success parseYears fills q.yearFrom and q.yearTo.
    if (call.isSet("years") && !DetailFilter::parseYears(call.value("years"), q.yearFrom, q.yearTo))
        return QStringLiteral("--years: FROM-TO such as 1991-1995, 199?-199? or 1985-");
    if (call.isSet("category")) {
        const QString text = call.value("category").trimmed();
        // The text is trimmed and compared without regard to case against whole entries, not parts
        // of them.
        auto find = [&text](const QStringList &list) {
            for (int i = 0; i < list.size(); ++i) {
                if (list[i].compare(text, Qt::CaseInsensitive) == 0)
                    return i;
            }
            return -1;
        };
        // The first-level categories are tried first. For example, a text that matches a main
        // entry sets categoryMain and leaves category unset; only when no main entry matches is
        // the full list searched.
        q.categoryMain = find(index.mains());
        if (q.categoryMain < 0)
            q.category = find(index.categories());
        if (q.categoryMain < 0 && q.category < 0) {
            status = Failed;
            return QStringLiteral("--category: no category %1 in catver.ini or category.ini").arg(text);
        }
    }
    // This is only a warning and filtering still goes ahead. Simultaneous player counts are left
    // out of the check because they come from nplayers.ini.
    if (!index.hasInputs() && ((q.players > 0 && !q.simultaneous) || q.buttons > 0 || q.control >= 0))
        writeErr(QStringLiteral("%1 がないため、人数・ボタン・操作では絞り込めません（import で作成されます）。")
                     .arg(MachineInputs::fileName()));
    status = Ok;
    return QString();
}
} // namespace

QList<QCommandLineOption> listOptions()
{
    return {
        valued("search", "TEXT", "the search box's text"),
        valued("mode", "MODE", "where the search looks: all, title, zip, source or maker"),
        valued("etc", "N", "the その他 filter's entry"),
        valued("maker", "TEXT", "the maker filter"),
        valued("year", "TEXT", "the year filter"),
        valued("cpu", "TEXT", "the CPU filter"),
        valued("sound", "TEXT", "the sound filter"),
        valued("version", "NAME", "the version filter (a version of version.ini)"),
        valued("hide", "KINDS", "hide mechanical, gambling and/or mess machines (comma-separated)"),
        valued("sort", "K1,K2,...", "six sort keys, negative for descending, such as -4,1,2,3,5,6"),
        flag("english", "English titles"),
        valued("kana", "on|off", "the search also looks in the readings"),
        valued("players", "1|2|3-4|more", "the number of players; 2sim, 3-4sim, moresim: that many at once (nplayers.ini)"),
        valued("buttons", "N", "at least N buttons on one control (key panels not counted)"),
        valued("control", "TYPE", "a control: joy, joy2, joy4, joy8, MAME's other types (dial, lightgun, mahjong, ...)"),
        valued("years", "FROM-TO", "years from and to, such as 1991-1995 (199? counts as 1990 to 1999)"),
        valued("category", "TEXT", "a category of catver.ini or category.ini, or its first level"),
    };
}

int runList(const Call &call)
{
    if (!call.args.isEmpty())
        return call.usageError(QStringLiteral("unexpected argument: ") + call.args.first());
    Library library(call.dir);
    Settings settings;
    if (!loadLibrary(library, settings))
        return Failed;
    const Catalogue &catalogue = library.catalogue;
    FilterState filters;
    filters.setEntries(catalogue, library.versions);

    // saved stays true only when none of kFilterOptions is set. --kana is not among them, so
    // "--kana on" alone still uses the saved list.
    bool saved = true;
    for (const char *name : kFilterOptions)
        saved = saved && !call.isSet(name);
    ListQuery q;
    SortKeys keys = settings.sortKeys;
    bool english = settings.englishDesc;
    // The saved path restores the main filters, their query and the second filter row from the
    // settings, and keeps the saved sort keys and title language.
    if (saved) {
        filters.restore(settings);
        q = filters.savedQuery(settings);
        DetailFilterState detail;
        detail.setEntries(catalogue, library.details);
        detail.restore(settings);
        q.detail = detail.query();
    } else {
        // With any filter option the saved state is ignored. Titles are English only with
        // --english, and the keys reset to 1 to 6 ascending unless --sort is given.
        english = call.isSet("english");
        keys = SortKeys{1, 2, 3, 4, 5, 6};
        q.search = call.value("search");
        static const QStringList modes{"all", "title", "zip", "source", "maker"};
        if (call.isSet("mode")) {
            // The mode is the name's position in modes: all is 0 and maker is 4.
            q.searchMode = static_cast<int>(modes.indexOf(call.value("mode")));
            if (q.searchMode < 0) {
                writeErr(QStringLiteral("--mode: all, title, zip, source or maker"));
                return Usage;
            }
        }
        bool ok = true;
        if (call.isSet("etc"))
            q.etc = call.value("etc").toInt(&ok);
        // The range check runs even without --etc, so q.etc's initial value must lie between 0 and
        // kEtcEntries - 1.
        if (!ok || q.etc < 0 || q.etc >= kEtcEntries) {
            writeErr(QStringLiteral("--etc: a number from 0 to %1").arg(kEtcEntries - 1));
            return Usage;
        }
        q.maker = call.value("maker");
        q.year = call.value("year");
        q.cpu = call.value("cpu");
        q.sound = call.value("sound");
        if (call.isSet("version")) {
            const QStringList items = library.versions.comboItems();
            const qsizetype v = items.indexOf(call.value("version"));
            // A name that is missing (-1) is rejected, and so is index 0 of the combo items.
            // Either case returns Failed rather than Usage.
            if (v <= 0) {
                writeErr(QStringLiteral("--version: no version %1 in version.ini").arg(call.value("version")));
                return Failed;
            }
            q.version = static_cast<int>(v);
        }
        // Empty parts are skipped, so "mechanical,,mess" sets two flags. Any other word stops the
        // command with Usage.
        for (const QString &h : call.value("hide").split(u',', Qt::SkipEmptyParts)) {
            if (h == QLatin1String("mechanical"))
                q.hideMechanical = true;
            else if (h == QLatin1String("gambling"))
                q.hideGambling = true;
            else if (h == QLatin1String("mess"))
                q.hideMess = true;
            else {
                writeErr(QStringLiteral("--hide: mechanical, gambling, mess"));
                return Usage;
            }
        }
        int status = Ok;
        // detailOptions sets status, so an unknown category exits with Failed and a bad value
        // exits with Usage.
        const QString detailError = detailOptions(call, library.details, q.detail, status);
        if (!detailError.isEmpty()) {
            writeErr(detailError);
            return status;
        }
        if (call.isSet("sort") && !GameList::parseSortKeys(call.value("sort"), keys)) {
            writeErr(QStringLiteral("--sort: six keys such as -4,1,2,3,5,6"));
            return Usage;
        }
    }

    // The kana setting applies to both the saved and the given filters; --kana overrides the
    // stored value.
    q.kana = settings.searchKana;
    if (call.isSet("kana")) {
        const QString k = call.value("kana");
        if (k != QLatin1String("on") && k != QLatin1String("off")) {
            writeErr(QStringLiteral("--kana: on or off"));
            return Usage;
        }
        q.kana = k == QLatin1String("on");
    }
    GameList &list = library.list;
    list.setEnglish(english);
    list.setSortKeys(keys);
    // rows holds catalogue indices in display order, and list.title(i) follows the English setting
    // made above.
    const std::vector<int> &rows = list.rebuild(q);
    QString out;
    // The reserve allows about 80 characters per row, to avoid growing the string many times.
    out.reserve(static_cast<qsizetype>(rows.size()) * 80);
    const QChar tab(u'\t');
    for (int i : rows) {
        const TRecordset &r = catalogue[i];
        out += r.ZipName + tab + list.title(i) + tab + r.Maker + tab + r.Year + tab + r.CloneOf + tab + r.Source + u'\n';
    }
    // The footer gives the shown rows over the whole catalogue, for example "120 / 4000".
    out += QStringLiteral("%1 / %2\n").arg(rows.size()).arg(catalogue.size());
    writeOut(out);
    return Ok;
}

} // namespace Tool
