// `cmake --install` into a temporary prefix: the programs, the menu entry, the
// icons and the metainfo land where desktops look for them, and the installed
// programs use the per-user data folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QHash>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "TestUtil.h"

class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir m_prefix;
    QString m_desktop;

    // Maps a path relative to the install prefix to its place under the temporary prefix.
    QString installed(const QString &relative) const { return m_prefix.filePath(relative); }

    // Waits up to 120 seconds and returns stdout followed by stderr. On a timeout it returns a
    // fixed text, and the callers show the result only in failure messages.
    static QString runToEnd(QProcess &p, const QString &program, const QStringList &args)
    {
        p.start(program, args);
        if (!p.waitForFinished(120000))
            return QStringLiteral("did not finish");
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        QProcess p;
        // Installs the built tree into the temporary prefix; if this fails, QtTest skips every
        // other slot in the class.
        const QString out = runToEnd(p, QStringLiteral(KESTRELAN_CMAKE),
                                     {"--install", TestUtil::built(KESTRELAN_BINARY_DIR), "--prefix", m_prefix.path()});
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(out));
        m_desktop = installed("share/applications/io.github.kestrelan.Kestrelan.desktop");
    }

    void everyFileIsInItsPlace_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        // The two programs must be executable, and the data files must not be.
        QTest::newRow("program") << "bin/kestrelan" << true;
        QTest::newRow("tool") << "bin/kestrelan-tool" << true;
        QTest::newRow("menu entry") << "share/applications/io.github.kestrelan.Kestrelan.desktop" << false;
        QTest::newRow("metainfo") << "share/metainfo/io.github.kestrelan.Kestrelan.metainfo.xml" << false;
        QTest::newRow("svg icon") << "share/icons/hicolor/scalable/apps/kestrelan.svg" << false;
        QTest::newRow("png icon") << "share/icons/hicolor/48x48/apps/kestrelan.png" << false;
    }
    void everyFileIsInItsPlace()
    {
        QFETCH(QString, path);
        QFETCH(bool, executable);
        const QFileInfo f(installed(path));
        QVERIFY2(f.isFile(), qPrintable(path));
        QCOMPARE(f.isExecutable(), executable);
        // Nothing of the build tree (tests, helpers, the icon painters) is installed.
        if (executable)
            QCOMPARE(QDir(installed("bin")).entryList(QDir::Files).size(), 2);
    }

    void theMenuEntryNamesTheProgramInBothLanguages()
    {
        // Read as the desktop reads it: KEY=VALUE lines, values taken whole.
        QFile f(m_desktop);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The first line must be the group header; the rest is read as keys and values.
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("[Desktop Entry]"));
        QHash<QString, QString> entry;
        for (const QString &line : lines) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // eq > 0 skips lines that have no '=' or that start with it; a later repeat of a key
            // replaces the earlier value.
            if (eq > 0)
                entry.insert(line.left(eq), line.mid(eq + 1));
        }
        QCOMPARE(entry.value("Type"), QStringLiteral("Application"));
        QCOMPARE(entry.value("Exec"), QStringLiteral("kestrelan"));
        QCOMPARE(entry.value("Icon"), QStringLiteral("kestrelan"));
        QCOMPARE(entry.value("Categories"), QStringLiteral("Game;Emulator;"));
        QCOMPARE(entry.value("Comment[ja]"), QStringLiteral("MAME のゲームを一覧・検索して起動します"));
        // Only these keys are checked for being non-empty; their exact text is not compared.
        for (const char *key : {"Name", "Name[ja]", "Comment"})
            QVERIFY2(!entry.value(key).isEmpty(), key);
    }

    void theIconsAreOurOwnAndTheRightSize()
    {
        const QImage png(installed("share/icons/hicolor/48x48/apps/kestrelan.png"));
        QCOMPARE(png.size(), QSize(48, 48));
        // Drawn, not blank: the corner is clear and the middle is not.
        QCOMPARE(qAlpha(png.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(png.pixel(24, 24)), 255);
        QFile svg(installed("share/icons/hicolor/scalable/apps/kestrelan.svg"));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        // The SVG check only looks for an svg element in the file.
        QVERIFY(svg.readAll().contains("<svg"));
    }

    void theValidatorsAcceptTheDesktopFiles_data()
    {
        QTest::addColumn<QString>("validator");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("desktop-file-validate") << "desktop-file-validate" << QStringList{m_desktop};
        QTest::newRow("appstreamcli")
            << "appstreamcli"
            << QStringList{"validate", "--no-net", installed("share/metainfo/io.github.kestrelan.Kestrelan.metainfo.xml")};
    }
    void theValidatorsAcceptTheDesktopFiles()
    {
        QFETCH(QString, validator);
        QFETCH(QStringList, args);
        const QString program = QStandardPaths::findExecutable(validator);
        // findExecutable searches PATH; a validator that is absent skips the row instead of
        // failing it.
        if (program.isEmpty())
            QSKIP("validator not installed");
        QProcess p;
        const QString out = runToEnd(p, program, args);
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(out));
    }

    void theInstalledToolAnswersAndUsesThePerUserFolder()
    {
        QProcess version;
        // --version must succeed and start with the program name followed by " (".
        const QString out = runToEnd(version, installed("bin/kestrelan-tool"), {"--version"});
        QCOMPARE(version.exitCode(), 0);
        QVERIFY2(out.startsWith("kestrelan-tool ("), qPrintable(out));

        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME and XDG_DATA_HOME point into a temporary folder, so the per-user folder is created
        // there and no real profile is touched.
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        QProcess list;
        list.setProcessEnvironment(env);
        // The exit code of list is not checked; the test looks only at where files are created.
        runToEnd(list, installed("bin/kestrelan-tool"), {"list"});
        QVERIFY(QFileInfo(home.filePath("data/Kestrelan")).isDir());
        // Nothing may be written beside the installed program.
        QVERIFY(!QFileInfo::exists(installed("bin/kestrelan.ini")));
        QVERIFY(!QFileInfo::exists(installed("bin/kestrelan.data")));
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
