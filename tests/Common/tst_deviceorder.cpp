// The devices' order of a whole-list audit: read from MAME's -listsource,
// kept for the executable that told it, asked again when that one changed.
#include "Common/DeviceOrder.h"
#include "Common/MameOrigin.h"
#include "Common/RomFixtures.h"
#include "Common/RomTable.h"

#include <QTemporaryDir>
#include <QTest>

using namespace RomFixtures;

namespace {

const QString kMame = QStringLiteral("/usr/games/mame");

// Three real devices and a machine; the ROMs do not matter here.
RomTable::Table deviceTable(const QString &dir)
{
    const QString path = dir + "/list.xml";
    const QString device = QStringLiteral("isdevice=\"yes\"");
    write(path, list({machine("galaxian", {}, {}), machine("wangpckb", device, {}), machine("mulcd", device, {}),
                      machine("x820kb", device, {})})
                    .toUtf8());
    return RomTable::readListXml(path);
}

// A program folder whose catalogue came from EXE.
void recordOrigin(const QString &dir, const QString &exe)
{
    QVERIFY(write(dir + "/kestrelan.data", "catalogue"));
    QVERIFY(MameOrigin::recordImport(dir, MameOrigin::stampOf(exe), QStringLiteral("0.251 (test)")));
}

} // namespace

class TestDeviceOrder : public QObject {
    Q_OBJECT

private slots:
    void roundTrip()
    {
        QTemporaryDir dir;
        DeviceOrder::Kept k;
        k.exe = MameOrigin::Stamp{QStringLiteral("/opt/mame\\tx"), 1234, 5678};
        k.devices = QStringList{"zac1b11107", "mulcd", "x820kb"};
        QVERIFY(DeviceOrder::write(dir.path(), k));
        const std::optional<DeviceOrder::Kept> back = DeviceOrder::read(dir.path());
        QVERIFY(back);
        QCOMPARE(back->exe, k.exe);
        QCOMPARE(back->devices, k.devices);
    }

    void damagedFileIsNone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("other format") << QByteArray("Kestrelan something\t1\r\nexe\t/m\t1\t2\r\nmulcd\r\n");
        QTest::newRow("newer version") << QByteArray("Kestrelan device order\t2\r\nexe\t/m\t1\t2\r\nmulcd\r\n");
        QTest::newRow("no stamp") << QByteArray("Kestrelan device order\t1\r\n");
        QTest::newRow("stamp not numbers") << QByteArray("Kestrelan device order\t1\r\nexe\t/m\tbig\t2\r\nmulcd\r\n");
    }
    void damagedFileIsNone()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QVERIFY(write(dir.filePath(DeviceOrder::fileName()), bytes));
        QVERIFY(!DeviceOrder::read(dir.path()));
    }

    void listSourceGivesTheTablesDevicesInItsOrder()
    {
        QTemporaryDir dir;
        const RomTable::Table table = deviceTable(dir.path());
        const QByteArray out = "galaxian         galaxian/galaxian.cpp\n"
                               "x820kb           xerox/x820kb.cpp\r\n"
                               "zac1b11107       shared/zac1b111xx.cpp\n"
                               "\n"
                               "  mulcd          yamaha/mulcd.cpp\n"
                               "wangpckb         wangpc/wangpckb.cpp\n";
        QCOMPARE(DeviceOrder::fromListSource(out, table), (QStringList{"x820kb", "mulcd", "wangpckb"}));
    }

    void catalogueWithoutAKnownMame()
    {
        QTemporaryDir dir;
        const RomTable::Table table = deviceTable(dir.path());
        QString why;
        QVERIFY(DeviceOrder::forCatalogue(dir.path(), table, &why).isEmpty());
        QVERIFY(why.contains(QStringLiteral("名前順")));
        // A MAME replaced since the import cannot tell the catalogue's order.
        QVERIFY(write(dir.filePath("mame"), "#!/bin/sh\n"));
        recordOrigin(dir.path(), dir.filePath("mame"));
        QVERIFY(write(dir.filePath("mame"), "#!/bin/sh\nexit 0\n"));
        why.clear();
        QVERIFY(DeviceOrder::forCatalogue(dir.path(), table, &why).isEmpty());
        QVERIFY(why.contains(QDir::toNativeSeparators(dir.filePath("mame"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(DeviceOrder::fileName())));
    }

    // Debian's MAME builds these three in this order (its machine list sorts them by name).
    void askedOfTheCataloguesMameAndKept()
    {
        if (!QFileInfo(kMame).isExecutable())
            QSKIP("Debian's MAME is not installed");
        QTemporaryDir dir;
        const RomTable::Table table = deviceTable(dir.path());
        recordOrigin(dir.path(), kMame);
        const QStringList mames{"mulcd", "x820kb", "wangpckb"};
        QString why;
        QCOMPARE(DeviceOrder::forCatalogue(dir.path(), table, &why), mames);
        QVERIFY(why.isEmpty());
        std::optional<DeviceOrder::Kept> kept = DeviceOrder::read(dir.path());
        QVERIFY(kept);
        QCOMPARE(kept->exe, MameOrigin::stampOf(kMame));
        QCOMPARE(kept->devices, mames);

        // Kept for this executable: used as it stands.
        kept->devices = QStringList{"wangpckb", "mulcd", "x820kb"};
        QVERIFY(DeviceOrder::write(dir.path(), *kept));
        QCOMPARE(DeviceOrder::forCatalogue(dir.path(), table, &why), kept->devices);

        // Kept for another build of it: asked again.
        kept->exe.modified -= 1000;
        QVERIFY(DeviceOrder::write(dir.path(), *kept));
        QCOMPARE(DeviceOrder::forCatalogue(dir.path(), table, &why), mames);
        QCOMPARE(DeviceOrder::read(dir.path())->exe, MameOrigin::stampOf(kMame));
    }
};

QTEST_GUILESS_MAIN(TestDeviceOrder)
#include "tst_deviceorder.moc"
