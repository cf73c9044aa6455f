/*
 * Tests the favourites logic without a window. Saved lines of the form "prefix<TAB>name" become
 * menu entries with captions, image indexes and source line numbers. Adding a game is checked
 * against duplicates and the entry cap, and the file on disk keeps at most 128 lines. FavoriteTree
 * parses the same lines into folders and members, edits them and writes them back. A shared
 * five-game catalogue and the example list feed most tests, and two helpers turn a tree into text
 * and look up node ids so each test can compare whole shapes.
 */
#include "Common/Favorites.h"
#include "TestUtil.h"
#include "unitFavorites/FavoriteList.h"
#include "unitFavorites/FavoriteTree.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Marks entries 0, 2 and 3 working and makes entry 2 a clone, so the entries differ in the flags
// the menu reads; galaga alone gets a ROM, and pacman gets both an English and a Japanese
// description so the language switch shows.
Catalogue games()
{
    Catalogue c = TestUtil::catalogueOf({"galaga", "longone", "mspacman", "pacman", "xevious"});
    c.BuildZipIndex();
    c[0].DescJ = QStringLiteral("ギャラガ");
    c[0].Status = true;
    c[0].ROM = true;
    c[2].Master = false;
    c[2].Status = true;
    c[3].Status = true;
    c[3].DescE = "Pac-Man";
    c[3].DescJ = QStringLiteral("パックマン");
    return c;
}

// A folder line "f<TAB>name", two members whose prefix 0 is the position of their folder's line,
// and a top-level game marked -1.
const QStringList kExample{"f\tShooting", "0\tgalaga", "0\txevious", "-1\tpacman"};

// The tree's shape as text: folders "[name]", members after two blanks.
QStringList shape(const FavoriteTree &t)
{
    QStringList out;
    for (const FavoriteTree::Node &n : t.nodes()) {
        // Reads two levels only: top-level nodes, then each one's direct children indented by two
        // blanks.
        out << (n.folder ? "[" + n.text + "]" : n.text);
        for (const FavoriteTree::Node &c : n.children)
            out << "  " + c.text;
    }
    return out;
}

// Returns the first node whose text matches, top level before children, or -1 when none does; the
// tree's calls take -1 as "nothing selected".
int idOf(const FavoriteTree &t, const QString &text)
{
    for (const FavoriteTree::Node &n : t.nodes()) {
        if (n.text == text)
            return n.id;
        for (const FavoriteTree::Node &c : n.children)
            if (c.text == text)
                return c.id;
    }
    return -1;
}

} // namespace

class TestFavoriteList : public QObject {
    Q_OBJECT

private slots:
    void theMenuOfTheExample()
    {
        const Catalogue c = games();
        // false picks the Japanese description; xevious has none, so its zip name fills the
        // caption.
        const QVector<FavoriteList::MenuEntry> menu = FavoriteList::menuEntries(kExample, c, false);
        QCOMPARE(FavoriteList::menuText(menu),
                 (QStringList{"[Shooting]", QStringLiteral("  galaga - ギャラガ\tgalaga"), "  xevious - xevious\txevious",
                              QStringLiteral("pacman - パックマン\tpacman")}));
        QCOMPARE(menu[0].image, 12);
        QCOMPARE(menu[0].members[0].line, 1);
        QCOMPARE(menu[1].line, 3);
        // With true the English description is used instead, so pacman reads Pac-Man.
        QCOMPARE(FavoriteList::menuText(FavoriteList::menuEntries(kExample, c, true)).last(),
                 QStringLiteral("pacman - Pac-Man\tpacman"));
    }

    void menuImagesAndUnknownGames()
    {
        const Catalogue c = games();
        // Every line is top-level here, so each image index depends only on the game's flags, and
        // an unknown zip gets a fixed image and a placeholder caption.
        const QStringList lines{"-1\tgalaga", "-1\tpacman", "-1\tmspacman", "-1\tlongone", "-1\tnothere"};
        const QVector<FavoriteList::MenuEntry> menu = FavoriteList::menuEntries(lines, c, false);
        QCOMPARE(menu[0].image, 39);     // working master with ROM
        QCOMPARE(menu[1].image, 39 + 4); // without ROM
        QCOMPARE(menu[2].image, 40 + 4); // working clone
        QCOMPARE(menu[3].image, 41 + 4); // not working
        QCOMPARE(menu[4].image, 47);
        QCOMPARE(menu[4].caption, QStringLiteral("nothere - <不明なゲーム>"));
    }

    void captionsAreCutAfterForty_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("cut");
        QTest::newRow("40") << 40 << false;
        QTest::newRow("41") << 41 << true;
    }
    // Captions longer than 40 characters are cut to 40 followed by "...", for folders and members
    // alike. Example: length 41 with the 10-character prefix "longone - " gives 31 あ characters,
    // so the 41-character caption is cut; at 40 it stays whole.
    void captionsAreCutAfterForty()
    {
        QFETCH(int, length);
        QFETCH(bool, cut);
        Catalogue c = games();
        const QString prefix = "longone - ";
        c[1].DescJ = QString(length - prefix.size(), u'あ');
        const QString full = prefix + c[1].DescJ;
        QCOMPARE(full.size(), length);
        const QString folder(length, u'F');
        const auto menu = FavoriteList::menuEntries({"f\t" + folder, "0\tlongone"}, c, false);
        QCOMPARE(menu[0].caption, cut ? folder.left(40) + "..." : folder);
        QCOMPARE(menu[0].members[0].caption, cut ? full.left(40) + "..." : full);
    }

    void blankCommentedAndStrayLines()
    {
        const Catalogue c = games();
        // A member before any folder goes to the top level.
        const auto menu = FavoriteList::menuEntries({"0\tpacman", "  ", "-#\tgalaga", "f\tA", "0\txevious"}, c, false);
        QCOMPARE(FavoriteList::menuText(menu),
                 (QStringList{QStringLiteral("pacman - パックマン\tpacman"), "[A]", "  xevious - xevious\txevious"}));
        QCOMPARE(menu[0].line, 0);
        QCOMPARE(menu[1].members[0].line, 4);
    }

    void addingFollowsTheRules()
    {
        // add appends "-1<TAB>name" at the end. It matches names case-sensitively against every
        // game line, members included, while a folder's name counts as no game.
        QStringList lines = kExample;
        QCOMPARE(FavoriteList::add(lines, "xevious"), FavoriteList::AddResult::AlreadyThere); // inside a folder
        QCOMPARE(FavoriteList::add(lines, "Pacman"), FavoriteList::AddResult::Added);         // case counts
        QCOMPARE(FavoriteList::add(lines, "Shooting"), FavoriteList::AddResult::Added);       // a folder's name
        QCOMPARE(lines.mid(4), (QStringList{"-1\tPacman", "-1\tShooting"}));
        // Fills the list up to the cap; a further add returns Full and leaves the 128 lines as
        // they were.
        while (lines.size() < Favorites::kMaxEntries)
            lines << "-1\tg" + QString::number(lines.size());
        QCOMPARE(FavoriteList::add(lines, "mspacman"), FavoriteList::AddResult::Full);
        QCOMPARE(lines.size(), 128);
        QCOMPARE(FavoriteList::alreadyThereMessage("xevious"), QStringLiteral("xevious はお気に入りに登録済みです。"));
        QCOMPARE(FavoriteList::fullMessage(), QStringLiteral("お気に入りの最大数は 128 件です。"));
    }

    void theFileKeepsTheFirst128Lines()
    {
        QTemporaryDir dir;
        QStringList lines;
        for (int i = 0; i < 130; ++i)
            lines << "-1\tg" + QString::number(i);
        // The file is written as UTF-8 with a byte order mark and CRLF line ends.
        QVERIFY(Favorites::write(dir.path(), lines));
        QVERIFY(TestUtil::readFile(dir.filePath("favorites.ini")).startsWith("\xEF\xBB\xBF-1\tg0\r\n"));
        // Of 130 lines only the first 128 come back, and truncated is set; a folder without the
        // file reports existed false.
        const Favorites::ReadResult r = Favorites::read(dir.path());
        QVERIFY(r.truncated);
        QCOMPARE(r.lines, lines.mid(0, 128));
        QVERIFY(!Favorites::read(dir.path() + "/none").existed);
    }

    void theTreeRoundTrips()
    {
        const FavoriteTree t = FavoriteTree::fromLines(kExample + QStringList{"f\tB", "4\tmspacman"});
        QCOMPARE(shape(t), (QStringList{"[Shooting]", "  galaga", "  xevious", "pacman", "[B]", "  mspacman"}));
        // Parsing and writing back gives the same lines, so members keep naming their folder by
        // its line position (4 for mspacman).
        QCOMPARE(t.toLines(), (kExample + QStringList{"f\tB", "4\tmspacman"}));
    }

    void theTreeReadsHandEditedLines()
    {
        // A member before any folder, one naming a game's position and one naming
        // no position go to the top level; positions count the nodes so far.
        const FavoriteTree t = FavoriteTree::fromLines({"0\tpacman", "f\tA", "0\tgalaga", "1\txevious", "9\tqix"});
        QCOMPARE(shape(t), (QStringList{"pacman", "[A]", "  xevious", "galaga", "qix"}));
        QString error;
        // A prefix that is no integer sets the error text and yields an empty tree rather than a
        // partial one.
        const FavoriteTree bad = FavoriteTree::fromLines({"f\tA", "x1\tgalaga"}, &error);
        QCOMPARE(error, QStringLiteral("'x1' is not a valid integer value"));
        QCOMPARE(bad.count(), 0);
    }

    void newFoldersMoveOutAndDelete()
    {
        FavoriteTree t = FavoriteTree::fromLines(kExample);
        // newFolder puts the folder after the selected member's folder, not inside it.
        t.newFolder(idOf(t, "xevious"), QStringLiteral("新しいフォルダ")); // after the member's folder
        QCOMPARE(shape(t), (QStringList{"[Shooting]", "  galaga", "  xevious", QStringLiteral("[新しいフォルダ]"), "pacman"}));
        t.newFolder(idOf(t, "pacman"), "Z"); // the last top-level node: at the end
        t.newFolder(-1, "Y");                // nothing selected: at the end
        QCOMPARE(shape(t).mid(4), (QStringList{"pacman", "[Z]", "[Y]"}));
        // moveOut places a member right after its folder; a second call on the now top-level
        // galaga returns false.
        QVERIFY(t.moveOut(idOf(t, "galaga")));
        QCOMPARE(shape(t).mid(0, 3), (QStringList{"[Shooting]", "  xevious", "galaga"}));
        QVERIFY(!t.moveOut(idOf(t, "galaga")));
        // Removing a folder removes its members too, so xevious goes with Shooting.
        t.remove(idOf(t, "Shooting"));
        QCOMPARE(shape(t), (QStringList{"galaga", QStringLiteral("[新しいフォルダ]"), "pacman", "[Z]", "[Y]"}));

        // Out of the last folder: to the end of the list.
        FavoriteTree last = FavoriteTree::fromLines({"-1\tpacman", "f\tA", "1\tgalaga", "1\txevious"});
        QVERIFY(last.moveOut(idOf(last, "galaga")));
        QCOMPARE(shape(last), (QStringList{"pacman", "[A]", "  xevious", "galaga"}));
    }

    void dropsFollowTheRules_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        // Each row names the dragged and target nodes by text and the shape expected after the
        // drop; an empty list means the drop is refused.
        QTest::addColumn<QStringList>("after"); // empty: refused
        auto row = [](const char *name, const char *d, const char *t, QStringList after) {
            QTest::newRow(name) << QString::fromLatin1(d) << QString::fromLatin1(t) << after;
        };
        row("game onto a folder: its last member", "pacman", "A", {"[A]", "  galaga", "  xevious", "  pacman", "[B]", "  qix", "dkong"});
        row("member onto its own folder", "galaga", "A", {"[A]", "  xevious", "  galaga", "pacman", "[B]", "  qix", "dkong"});
        row("game onto an earlier game: before it", "dkong", "pacman", {"[A]", "  galaga", "  xevious", "dkong", "pacman", "[B]", "  qix"});
        row("game onto a later game: after it", "pacman", "dkong", {"[A]", "  galaga", "  xevious", "[B]", "  qix", "dkong", "pacman"});
        row("member onto a top-level game", "xevious", "dkong", {"[A]", "  galaga", "pacman", "[B]", "  qix", "dkong", "xevious"});
        row("top-level game onto a member", "dkong", "qix", {"[A]", "  galaga", "  xevious", "pacman", "[B]", "  dkong", "  qix"});
        row("member onto a later member", "galaga", "xevious", {"[A]", "  xevious", "  galaga", "pacman", "[B]", "  qix", "dkong"});
        row("folder onto an earlier folder", "B", "A", {"[B]", "  qix", "[A]", "  galaga", "  xevious", "pacman", "dkong"});
        row("folder onto a later game", "A", "dkong", {"pacman", "[B]", "  qix", "dkong", "[A]", "  galaga", "  xevious"});
        row("folder onto a member: refused", "B", "galaga", {});
        row("onto itself: refused", "pacman", "pacman", {});
    }
    void dropsFollowTheRules()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(QStringList, after);
        FavoriteTree t = FavoriteTree::fromLines({"f\tA", "0\tgalaga", "0\txevious", "-1\tpacman", "f\tB", "4\tqix", "-1\tdkong"});
        const QStringList before = shape(t);
        // canDrop and drop must agree, and a refused drop must leave the tree untouched.
        const bool accepted = t.canDrop(idOf(t, dragged), idOf(t, target));
        QCOMPARE(accepted, !after.isEmpty());
        QCOMPARE(t.drop(idOf(t, dragged), idOf(t, target)), accepted);
        QCOMPARE(shape(t), accepted ? after : before);
        // The lines name each member's folder by its new position.
        QCOMPARE(shape(FavoriteTree::fromLines(t.toLines())), shape(t));
    }
};

QTEST_GUILESS_MAIN(TestFavoriteList)
#include "tst_favoritelist.moc"
