/*
 * Checks that an exception thrown inside an event handler is taken by the application's handler
 * instead of escaping sendEvent. A QObject subclass throws a TextFile::ReadError or a
 * std::runtime_error when it receives a User event. A polling timer records the text of the
 * message box that appears and closes it. The test then checks that text, that the form's startup
 * state was cleared, and that closing leaves the settings file byte for byte as written.
 */
#include "Common/CatalogueFile.h"
#include "Common/TextFile.h"
#include "TestUtil.h"
#include "support/TestMain.h"
#include "Unit1/Form1.h"
#include "Unit1/KestrelanApplication.h"

#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <stdexcept>

namespace {

// An object whose handler fails the way a handler of the program can.
class Failing : public QObject {
public:
    enum Kind { ReadError, Std };
    Kind kind = ReadError;

protected:
    // Only QEvent::User throws; every other event goes on to QObject::event, so the object's
    // ordinary event traffic is unaffected.
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        if (kind == ReadError)
            throw TextFile::ReadError(QStringLiteral("'x' は有効な整数値ではありません。"));
        throw std::runtime_error("out of range");
    }
};

} // namespace

class TestErrorHandler : public QObject {
    Q_OBJECT

private slots:
    void anErrorInAHandlerIsShownAndStopsTheSave_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // Each row pairs a Kind, passed as an int and cast back in the test, with the exact text
        // the message box must show.
        QTest::newRow("read error") << int(Failing::ReadError) << QStringLiteral("'x' は有効な整数値ではありません。");
        QTest::newRow("standard exception") << int(Failing::Std) << QStringLiteral("out of range");
    }
    void anErrorInAHandlerIsShownAndStopsTheSave()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        Catalogue c = TestUtil::catalogueOf({"dkong", "galaga", "mspacman", "pacman", "puckman", "xevious"});
        QVERIFY(CatalogueFile::write(dir.filePath("kestrelan.data"), c));
        const QByteArray ini("### interface ###\r\nhide_mess -1\r\n");
        TestUtil::writeFile(dir.filePath("kestrelan.ini"), ini);

        // The cast holds because runTestErrorHandler constructs a KestrelanApplication before it
        // runs the test.
        auto *app = static_cast<KestrelanApplication *>(QCoreApplication::instance());
        TForm1 f(dir.path());
        app->mainWindow = &f;
        f.show();
        QVERIFY(f.FormShow());
        QVERIFY(f.startupDone());

        QString shown;
        // sendEvent does not return until the modal box is closed, so this timer, polling every 10
        // ms, reads the box's text and dismisses it.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    shown = box->text();
                    box->done(QMessageBox::Ok);
                }
            }
        });
        closer.start(10);
        Failing failing;
        failing.kind = Failing::Kind(kind);
        QEvent event(QEvent::User);
        // The error does not escape: the application's handler takes it.
        QCOMPARE(QCoreApplication::sendEvent(&failing, &event), false);
        QCOMPARE(shown, message);
        QVERIFY(!f.startupDone());
        QVERIFY(f.close());
        // The settings file still holds the bytes written above, so the failure stopped the save
        // on close.
        QCOMPARE(TestUtil::readFile(dir.filePath("kestrelan.ini")), ini);
        // Cleared before f is destroyed, so the application keeps no pointer to a form that no
        // longer exists.
        app->mainWindow = nullptr;
    }
};

// The test needs the program's own application class, so it registers itself
// instead of using QTEST_MAIN.
static int runTestErrorHandler(int argc, char **argv)
{
    KestrelanApplication app(argc, argv);
    TestErrorHandler test;
    return QTest::qExec(&test, argc, argv);
}
[[maybe_unused]] static const bool addedTestErrorHandler = TestMain::add(__FILE__, runTestErrorHandler);

#include "tst_errorhandler.moc"
