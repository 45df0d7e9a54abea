// When the FAT-volume tests skip: a FUSE device that exists but does not open
// for this user serves no mount, so it must be told as the reason to skip,
// not taken for one that does. Stand-ins at a path of the test's own take the
// device's place; a folder cannot be opened for writing, even by root.
#include "FatVolume.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class TestFatVolume : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fuseDeviceIsUsableOnlyWhenItOpens_data()
    {
        QTest::addColumn<QString>("standIn"); // "none", "folder", "unopenable file", "file"
        QTest::addColumn<QString>("reason");  // what the reason says; empty: usable

        QTest::newRow("missing") << "none"
                                 << "no %1 here";
        QTest::newRow("there but not openable") << "folder"
                                                << "%1 cannot be opened (";
        QTest::newRow("there but open to nobody") << "unopenable file"
                                                  << "%1 cannot be opened (Permission denied)";
        QTest::newRow("opens") << "file"
                               << "";
    }
    void fuseDeviceIsUsableOnlyWhenItOpens()
    {
        QFETCH(QString, standIn);
        QFETCH(QString, reason);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString device = dir.filePath(QStringLiteral("fuse"));
        if (standIn == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(device));
        } else if (standIn != QLatin1String("none")) {
            QFile file(device);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            if (standIn == QLatin1String("unopenable file")) {
                QVERIFY(file.setPermissions(QFileDevice::Permissions()));
                if (::geteuid() == 0)
                    QSKIP("root opens a file whatever its mode");
            }
        }

        const QString why = FatVolume::fuseUnavailable(device);
        if (reason.isEmpty()) {
            QCOMPARE(why, QString());
        } else {
            QVERIFY2(why.startsWith(reason.arg(device)), qPrintable(why));
            QVERIFY2(why.endsWith(QStringLiteral("a FAT volume cannot be mounted in user space")),
                     qPrintable(why));
        }
    }
};

QTEST_GUILESS_MAIN(TestFatVolume)
#include "test_fatvolume.moc"
