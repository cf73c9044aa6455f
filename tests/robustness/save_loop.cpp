// Writes the settings, the favourites, a title export and the catalogue into
// a folder, as the program saves them.
//   save_loop old|new DIR   writes that generation once
//   save_loop loop DIR      prints "writing", then writes new, old, new, ...
//                           until it is killed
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

bool save(const QString &dir, const Generation &g)
{
    return SettingsFile::SaveSettings(dir, g.settings, g.catalogue) && Favorites::write(dir, g.favorites)
        && TitleList::WriteTitleListUtf8(g.catalogue, QDir(dir).filePath(QStringLiteral("mame32j.lst")))
        && CatalogueFile::write(QDir(dir).filePath(CatalogueFile::fileName()), g.catalogue);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString dir = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[1], "loop") != 0)
        return save(dir, generation(std::strcmp(argv[1], "new") == 0)) ? 0 : 1;

    const Generation gens[2] = {generation(true), generation(false)};
    std::fputs("writing\n", stdout);
    std::fflush(stdout);
    for (unsigned i = 0;; ++i) {
        if (!save(dir, gens[i % 2]))
            return 1;
    }
}
