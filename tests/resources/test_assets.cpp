#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

// Every picture the sources name (":/assets/..." in code and forms,
// "qrc:/assets/..." in documents) is in the resource bundle: a missing one
// shows up as a blank icon in a message box or a broken-file mark in a PDF,
// which no other test would notice.
class TestAssets : public QObject
{
    Q_OBJECT

private:
    // The names found in the program's sources; the tests and build folders
    // are left out.
    static QStringList namedPictures()
    {
        const QString root = QStringLiteral(ZELVAN_SOURCE_DIR);
        const QRegularExpression name(QStringLiteral(":/assets/[\\w+-][\\w.+-]*\\.\\w+"));
        QSet<QString> names;
        QDirIterator files(root, {"*.cpp", "*.h", "*.ui", "*.html"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString relative = path.mid(root.size() + 1);
            if (relative.startsWith(QLatin1String("build")) ||
                relative.startsWith(QLatin1String("tests/")) || relative.startsWith('.'))
                continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            auto match = name.globalMatch(text);
            while (match.hasNext())
                names.insert(match.next().captured(0));
        }
        QStringList sorted = names.values();
        sorted.sort();
        return sorted;
    }

private Q_SLOTS:
    // The walk itself works: a list of no names would pass every row below.
    void theSourcesNameTheirPictures()
    {
        const QStringList names = namedPictures();
        QVERIFY2(names.size() > 20, qPrintable(names.join(' ')));
        QVERIFY(names.contains(":/assets/Zelvan.png"));
    }

    void everyNamedPictureIsBundled_data()
    {
        QTest::addColumn<QString>("path");
        for (const QString &path : namedPictures())
            QTest::newRow(qPrintable(path)) << path;
    }
    void everyNamedPictureIsBundled()
    {
        QFETCH(QString, path);
        QVERIFY(QFile::exists(path));
        // The bundle holds a sound too; only pictures must decode as images.
        if (path.endsWith(QLatin1String(".mp3")))
            QVERIFY(QFileInfo(path).size() > 0);
        else
            QVERIFY(!QImage(path).isNull());
    }
};

QTEST_MAIN(TestAssets)
#include "test_assets.moc"
