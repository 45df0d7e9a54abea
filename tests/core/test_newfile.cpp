#include "NewFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <sys/stat.h>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// While it lives, the process's umask is the test's.
class Umask
{
public:
    explicit Umask(mode_t mask) : previous(::umask(mask)) {}
    ~Umask() { ::umask(previous); }

private:
    mode_t previous;
};

} // namespace

// Files put in place after being written under a temporary name end up
// like files written directly.
class TestNewFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void asADirectWriteWould_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("022") << 0022;
        QTest::newRow("002") << 0002;
        QTest::newRow("027") << 0027;
        QTest::newRow("077") << 0077;
    }
    void asADirectWriteWould()
    {
        QFETCH(int, mask);
        const Umask testMask{mode_t(mask)};
        QTemporaryDir dir;
        const QString direct = dir.filePath("direct.pdf");
        QVERIFY(write(direct, "direct"));
        QCOMPARE(NewFile::permissions(), QFile::permissions(direct));

        // A private temporary file, as QTemporaryFile makes it.
        QTemporaryFile part(dir.filePath(".part-XXXXXX"));
        QVERIFY(part.open());
        part.write("new");
        part.close();
        part.setAutoRemove(false);
        const QString target = dir.filePath("placed.pdf");
        QVERIFY(NewFile::putInPlace(part.fileName(), target));
        QCOMPARE(QFile::permissions(target), QFile::permissions(direct));
    }

    void replacesTheEarlierFile()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("Ann-(Plan)-00-01-00.mp3");
        const QString partial = dir.filePath(".Ann-(Plan)-00-01-00.mp3.part");
        QVERIFY(write(target, "earlier export"));
        QVERIFY(write(partial, "new export"));
        QString error;
        QVERIFY2(NewFile::putInPlace(partial, target, &error), qPrintable(error));
        QCOMPARE(contentOf(target), QByteArray("new export"));
        QVERIFY(!QFileInfo::exists(partial));
    }

    // A folder in the way: nothing moves, and the reason names both files.
    void aRenameThatFailsChangesNothing()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("taken");
        QVERIFY(QDir().mkpath(target + "/inside"));
        const QString partial = dir.filePath("partial");
        QVERIFY(write(partial, "new"));
        QString error;
        QVERIFY(!NewFile::putInPlace(partial, target, &error));
        QVERIFY(error.contains(partial));
        QVERIFY(error.contains(target));
        QCOMPARE(contentOf(partial), QByteArray("new"));
        QVERIFY(QFileInfo(target + "/inside").isDir());
    }
};

QTEST_GUILESS_MAIN(TestNewFile)
#include "test_newfile.moc"
