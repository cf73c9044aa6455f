// Writes the settings, the favourites, a title export and the catalogue into
// a folder, as the program saves them.
//   save_loop old|new DIR   writes that generation once
//   save_loop steps DIR     prints "ready", then for each line read on stdin
//                           writes the next file of the cycle new, old, new, ...
//                           between the lines "start FILE" and "done FILE";
//                           ends at the end of its input
#include "Common/CatalogueFile.h"
#include "Common/Favorites.h"
#include "Common/Settings.h"
#include "Common/TitleList.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstring>

namespace {

struct Generation {
    Catalogue catalogue;
    Settings settings;
    QStringList favorites;
};

// Large enough that each write takes a while, so kills land inside writes.
Generation generation(bool isNew)
{
    const QString tag = isNew ? QStringLiteral("new") : QStringLiteral("old");
    QStringList zips;
    for (int i = 0; i < 3000; ++i)
        zips << QStringLiteral("g%1").arg(i, 5, 10, QLatin1Char('0'));
    Generation g;
    for (const QString &z : zips) {
        TRecordset r;
        r.ZipName = z;
        r.ID = static_cast<quint16>(g.catalogue.size());
        r.IDString = QString::number(r.ID);
        r.MasterID = r.ID;
        g.catalogue.records.push_back(r);
    }
    g.catalogue.versionText = QStringLiteral("0.251 (%1)").arg(tag);
    for (TRecordset &r : g.catalogue.records) {
        r.DescE = QStringLiteral("Game %1 %2").arg(r.ZipName, tag);
        r.DescJ = QStringLiteral("ゲーム %1 %2").arg(r.ZipName, tag);
        r.Kana = QStringLiteral("げーむ");
    }
    g.settings.searchWord = QStringLiteral("検索 ") + tag;
    g.settings.windowX = isNew ? 200 : 20;
    for (int i = 0; i < 500; ++i)
        g.favorites << QStringLiteral("%1\tg%2").arg(tag).arg(i, 5, 10, QLatin1Char('0'));
    return g;
}

// The files in the order the program saves them.
const char *const kFiles[] = {"kestrelan.ini", "favorites.ini", "mame32j.lst", "kestrelan.data"};

bool saveFile(const QString &dir, int file, const Generation &g)
{
    switch (file) {
    case 0:
        return SettingsFile::SaveSettings(dir, g.settings, g.catalogue);
    case 1:
        return Favorites::write(dir, g.favorites);
    case 2:
        return TitleList::WriteTitleListUtf8(g.catalogue, QDir(dir).filePath(QStringLiteral("mame32j.lst")));
    default:
        return CatalogueFile::write(QDir(dir).filePath(CatalogueFile::fileName()), g.catalogue);
    }
}

bool save(const QString &dir, const Generation &g)
{
    for (int f = 0; f < 4; ++f) {
        if (!saveFile(dir, f, g))
            return false;
    }
    return true;
}

void say(const char *what, const char *file = nullptr)
{
    std::fputs(what, stdout);
    if (file) {
        std::fputc(' ', stdout);
        std::fputs(file, stdout);
    }
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString dir = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[1], "steps") != 0)
        return save(dir, generation(std::strcmp(argv[1], "new") == 0)) ? 0 : 1;

    const Generation gens[2] = {generation(true), generation(false)};
    say("ready");
    char line[64];
    for (unsigned step = 0; std::fgets(line, sizeof line, stdin); ++step) {
        const int file = static_cast<int>(step % 4);
        say("start", kFiles[file]);
        if (!saveFile(dir, file, gens[(step / 4) % 2]))
            return 1;
        say("done", kFiles[file]);
    }
    return 0;
}
