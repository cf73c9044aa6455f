/*
 * Drives the import dialog TForm2 and the main window TForm1 against the fake MAME built for the
 * tests, whose output and timing follow FAKE_MAME_* environment variables. Helpers press OK once
 * the dialog is shown and idle, and accept message boxes, so each exec() ends without a user. The
 * import tests work in a temporary folder and check the kestrelan.data and kestrelan.ini written
 * there. Environment variables persist between test functions, so initTestCase and cancelStopsARun
 * clear the ones that would change later runs.
 */
#include "Common/CatalogueFile.h"
#include "TestUtil.h"
#include "Unit1/Form1.h"
#include "Unit2/Form2.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

namespace {

// Builds what -listxml prints: ATTLIST padding lines, then the root, then one machine per name
// whose name and description are both that name.
QByteArray listXml(const QList<QByteArray> &names)
{
    QByteArray out = "<?xml version=\"1.0\"?>\n";
    // Padding is added until the head holds at least 11 * 1024 = 11264 bytes, so every machine
    // starts after that point.
    while (out.size() < 11 * 1024)
        out += "\t\t<!ATTLIST padding name CDATA #IMPLIED>\n";
    out += "<mame build=\"0.251 (unknown)\">\n";
    for (const QByteArray &n : names)
        out += "\t<machine name=\"" + n + "\" sourcefile=\"t.cpp\">\n\t\t<description>" + n
            + "</description>\n\t</machine>\n";
    return out + "</mame>\n";
}

// Answers every message box that opens, remembering its text.
class MessageCatcher : public QObject {
public:
    QStringList texts;
    // Every 20 ms the timer scans the top-level widgets and accepts each visible QMessageBox,
    // recording its text in the order seen; it fires while a modal exec() runs the event loop.
    MessageCatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    texts << box->text();
                    box->accept();
                }
            }
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

// Presses OK of the import dialog as soon as it shows, with the given MAME.
void pressOkWhenShown(TForm2 *dialog, const QString &mame)
{
    // The timer is a child of the dialog, so it goes with it; it polls every 20 ms until the
    // dialog is visible and not running, then stops, schedules its own deletion, fills Edit2 and
    // clicks OK exactly once.
    auto *timer = new QTimer(dialog);
    QObject::connect(timer, &QTimer::timeout, dialog, [=] {
        if (!dialog->isVisible() || dialog->running())
            return;
        timer->stop();
        timer->deleteLater();
        dialog->Edit2->setText(mame);
        dialog->btnOK->click();
    });
    timer->start(20);
}

} // namespace

class TestForm2 : public QObject {
    Q_OBJECT

    QTemporaryDir m_fixtures;

private slots:
    void initTestCase()
    {
        TestUtil::writeFile(m_fixtures.filePath("four.xml"), listXml({"alpha", "beta", "gamma", "delta"}));
        TestUtil::writeFile(m_fixtures.filePath("five.xml"), listXml({"alpha", "beta", "gamma", "omega", "zeta"}));
        qunsetenv("FAKE_MAME_SOFT");
        qunsetenv("FAKE_MAME_SLEEP");
    }

    void showsElapsedTime()
    {
        // Seconds become minutes and two-digit seconds: 75 is 1 minute 15, giving "1:15"; minutes
        // are not padded, so 600 gives "10:00".
        QCOMPARE(elapsedText(75), QString("1:15"));
        QCOMPARE(elapsedText(5), QString("0:05"));
        QCOMPARE(elapsedText(0), QString("0:00"));
        QCOMPARE(elapsedText(600), QString("10:00"));
    }

    void okFollowsTheExecutable()
    {
        Settings s;
        QTemporaryDir dir;
        // The profile points at the built fake MAME and profileNo makes it current, so Edit2
        // starts with that path and OK is enabled.
        s.profiles.push_back({"fake", TestUtil::built(FAKE_MAME), "", "", true});
        s.profileNo = 0;
        TForm2 form(s, dir.path());
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("Kestrelan - ゲーム情報取得"));
        QCOMPARE(form.Edit2->text(), TestUtil::built(FAKE_MAME));
        QVERIFY(form.btnOK->isEnabled());
        QVERIFY(form.chkSoftlist->isChecked());
        // OK follows Edit2's text: a path that does not exist disables it, and so does an existing
        // folder.
        form.Edit2->setText(dir.filePath("nothing-here"));
        QVERIFY(!form.btnOK->isEnabled());
        form.Edit2->setText(dir.path()); // a folder is no executable
        QVERIFY(!form.btnOK->isEnabled());
    }

    void firstStartProposesTheInstalledMame()
    {
        if (!QFileInfo::exists("/usr/games/mame"))
            QSKIP("Debian's MAME is not installed");
        Settings s;
        QTemporaryDir dir;
        TForm2 form(s, dir.path());
        form.show();
        QCOMPARE(form.Edit2->text(), QString("/usr/games/mame"));
        QVERIFY(form.btnOK->isEnabled());
    }

    void runsTheImportAndCloses()
    {
        qputenv("FAKE_MAME_XML", m_fixtures.filePath("four.xml").toUtf8());
        Settings s;
        QTemporaryDir dir;
        TForm2 form(s, dir.path());
        // With the software-list step off only -listxml runs, and the fake prints four.xml named
        // by FAKE_MAME_XML.
        form.chkSoftlist->setChecked(false);
        pressOkWhenShown(&form, TestUtil::built(FAKE_MAME));
        // Acceptance means the run succeeded; afterwards the path field is enabled again and the
        // status label is empty.
        QCOMPARE(form.exec(), int(QDialog::Accepted));
        QVERIFY(form.Edit2->isEnabled());
        QVERIFY(form.Label1->text().isEmpty());
        Catalogue c;
        // load returns 0 and the catalogue holds all four machines of four.xml.
        QCOMPARE(CatalogueFile::load(dir.filePath("kestrelan.data"), c), 0);
        QCOMPARE(c.size(), 4);
    }

    void failedImportShowsItsMessagesAndCancels()
    {
        // With neither FAKE_MAME_XML nor FAKE_MAME_SOFT set, the fake prints nothing for either
        // list, so both steps fail: the catcher sees the software-list message, then the listxml
        // one, and no catalogue file appears.
        qunsetenv("FAKE_MAME_XML");
        MessageCatcher catcher;
        Settings s;
        QTemporaryDir dir;
        TForm2 form(s, dir.path());
        pressOkWhenShown(&form, TestUtil::built(FAKE_MAME));
        QCOMPARE(form.exec(), int(QDialog::Rejected));
        QCOMPARE(catcher.texts, (QStringList{QStringLiteral("listsoftwareファイルが正しく出力されていません。"),
                                             QStringLiteral("listxmlファイルが正しく出力されていません。")}));
        QVERIFY(!QFileInfo::exists(dir.filePath("kestrelan.data")));
    }

    void cancelStopsARun()
    {
        // FAKE_MAME_SLEEP makes the fake wait a minute before writing, so the run is still going
        // when Cancel is clicked 400 ms in.
        qputenv("FAKE_MAME_SLEEP", "1");
        Settings s;
        QTemporaryDir dir;
        TestUtil::writeFile(dir.filePath("kestrelan.data"), "previous");
        TForm2 form(s, dir.path());
        pressOkWhenShown(&form, TestUtil::built(FAKE_MAME));
        QTimer::singleShot(400, &form, [&] {
            QVERIFY(form.running());
            QVERIFY(!form.Edit2->isEnabled());
            QVERIFY(form.btnCancel->isEnabled());
            form.btnCancel->click();
        });
        QElapsedTimer t;
        t.start();
        QCOMPARE(form.exec(), int(QDialog::Rejected));
        // Returning well inside the fake's one-minute sleep shows the process was stopped, and the
        // earlier kestrelan.data stays "previous".
        QVERIFY(t.elapsed() < 20000);
        QVERIFY(form.lastOutcome().stopped);
        QCOMPARE(TestUtil::readFile(dir.filePath("kestrelan.data")), QByteArray("previous"));
        qunsetenv("FAKE_MAME_SLEEP");
    }

    void cancellingTheFirstImportEndsTheStart()
    {
        QTemporaryDir dir;
        TForm1 main(dir.path());
        main.show();
        // FormShow opens the import dialog on a first start; the single shot clicks its Cancel,
        // after which FormShow returns false and neither kestrelan.ini nor kestrelan.data is
        // written.
        QTimer::singleShot(100, main.importDialog(), [&] { main.importDialog()->btnCancel->click(); });
        QVERIFY(!main.FormShow());
        main.close();
        QVERIFY(!QFileInfo::exists(dir.filePath("kestrelan.ini")));
        QVERIFY(!QFileInfo::exists(dir.filePath("kestrelan.data")));
    }

    void firstStartImportsThenUpdateCarriesFlags()
    {
        qputenv("FAKE_MAME_XML", m_fixtures.filePath("four.xml").toUtf8());
        QTemporaryDir dir;
        TForm1 main(dir.path());
        main.show();
        main.importDialog()->chkSoftlist->setChecked(false);
        pressOkWhenShown(main.importDialog(), TestUtil::built(FAKE_MAME));
        // OK is pressed as soon as FormShow shows the dialog, and the successful import of
        // four.xml lets FormShow return true.
        QVERIFY(main.FormShow());
        QCOMPARE(main.catalogue().size(), 4);
        // The MAME of the first import is the first profile: the window can play at once.
        QCOMPARE(main.settings().profiles.size(), size_t(1));
        QCOMPARE(main.settings().profiles[0].Title, QString("mame_01"));
        QCOMPARE(main.settings().profileNo, 0);
        QCOMPARE(main.windowTitle(), QStringLiteral("Kestrelan - mame_01 (%1) - 0.251 ").arg(TestUtil::built(FAKE_MAME)));
        QCOMPARE(main.ComboBox1->currentText(), QString("mame_01"));

        // ROM flags of the last scan survive an update for the machines that stay.
        TestUtil::writeFile(dir.filePath("kestrelan.ini"),
                            "### interface ###\r\n### game variables ###\r\nr*alpha -1\r\nr*delta -1\r\nr*gamma -1\r\n");
        TForm1 again(dir.path());
        again.show();
        QVERIFY(again.FormShow());
        qputenv("FAKE_MAME_XML", m_fixtures.filePath("five.xml").toUtf8());
        again.importDialog()->chkSoftlist->setChecked(false);
        pressOkWhenShown(again.importDialog(), TestUtil::built(FAKE_MAME));
        // The update opens the import dialog, whose OK the timer set just above presses with
        // five.xml as the listing.
        again.action("actOUpdateRes")->trigger();
        const Catalogue &c = again.catalogue();
        QCOMPARE(c.size(), 5);
        QStringList withRom;
        for (const TRecordset &r : c.records) {
            if (r.ROM)
                withRom << r.ZipName;
        }
        QCOMPARE(withRom, (QStringList{"alpha", "gamma"}));
    }
};

QTEST_MAIN(TestForm2)
#include "tst_form2.moc"
