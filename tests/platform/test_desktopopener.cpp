#include "DesktopOpener.h"

#include "FakeDesktopOpener.h"
#include "FakeMessageBoxes.h"
#include "LogCapture.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <csignal>
#include <sys/types.h>

namespace {

// The folder the user asked to see, with a name that is markup when read as
// rich text.
const char *const MarkupName = "a <b>folder</b> & <i>more";

} // namespace

// Opening folders and files the user asked to see: the desktop's opener is
// watched without freezing the window, and whatever does not open is named
// in a box, as typed.
class TestDesktopOpener : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> home;
    std::unique_ptr<QTemporaryDir> bin;
    std::unique_ptr<FakeMessageBoxes> boxes;
    QByteArray previousPath;

    QString folder() const { return home->path() + '/' + MarkupName + '/'; }
    QString binFile(const QString &name) const { return bin->path() + '/' + name; }

    // Puts a stand-in for the desktop's opener first on the search path. It
    // notes its arguments and its process id, waits until the test creates
    // the file "go" (or half a minute), then ends as `ending` says.
    void putOpener(const QByteArray &ending)
    {
        QByteArray text = R"(#!/bin/sh
DIR='@DIR@'
echo $$ > "$DIR/pid"
printf '%s\n' "$#" "$1" > "$DIR/arguments.tmp"
mv "$DIR/arguments.tmp" "$DIR/arguments"
i=0
while [ ! -e "$DIR/go" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done
@END@
)";
        text.replace("@DIR@", QFile::encodeName(bin->path())).replace("@END@", ending);
        QFile script(binFile("xdg-open"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        QCOMPARE(script.write(text), qint64(text.size()));
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    }
    QStringList openerArguments() const
    {
        QFile file(binFile("arguments"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    void letTheOpenerEnd() const
    {
        QFile go(binFile("go"));
        QVERIFY(go.open(QIODevice::WriteOnly));
    }
    static QList<QProcess *> openers(const QObject &owner)
    {
        return owner.findChildren<QProcess *>();
    }

    void checkNotOpenedBox(const MessageBoxes::Box &box, const QString &what,
                           const QString &path) const
    {
        QCOMPARE(box.title, QString("Could Not Open"));
        QCOMPARE(box.kind, MessageBoxes::Kind::Warning);
        QVERIFY2(box.text.startsWith(what + " could not be opened"), qPrintable(box.text));
        QVERIFY2(box.text.endsWith("\n" + QDir::toNativeSeparators(path)), qPrintable(box.text));
        // The name shows as typed: the real box reads the text as plain text.
        const auto built = SystemMessageBoxes::buildBox(box);
        QCOMPARE(built->textFormat(), Qt::PlainText);
        QVERIFY2(built->text().contains(MarkupName), qPrintable(built->text()));
    }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<TempHome>();
        bin = std::make_unique<QTemporaryDir>();
        QVERIFY(bin->isValid());
        QVERIFY(QDir().mkpath(folder()));
        boxes = std::make_unique<FakeMessageBoxes>();
        previousPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin->path()) + ':' + previousPath);
    }
    void cleanup()
    {
        qputenv("PATH", previousPath);
        boxes.reset();
        bin.reset();
        home.reset();
    }

    // The opener runs on while the window works; how it ends decides
    // whether the folder is named as not opened.
    void theOpenersEndIsWatched_data()
    {
        QTest::addColumn<QByteArray>("ending");
        QTest::addColumn<bool>("named");
        QTest::newRow("opened") << QByteArray("exit 0") << false;
        QTest::newRow("no program for it") << QByteArray("exit 3") << true;
        QTest::newRow("failed to open") << QByteArray("exit 4") << true;
        QTest::newRow("killed") << QByteArray("kill -9 $$") << true;
    }
    void theOpenersEndIsWatched()
    {
        QFETCH(QByteArray, ending);
        QFETCH(bool, named);
        putOpener(ending);
        QObject window;
        SystemDesktopOpener opener;
        QVERIFY(opener.openForUser(folder(), "The folder", &window));
        // Back at once, the opener still waiting: nothing is shown yet.
        QCOMPARE(openers(window).size(), 1);
        QCOMPARE(openers(window).first()->state(), QProcess::Running);
        QCOMPARE(boxes->count(), 0);
        // One argument, the folder's address: no shell reads the name.
        QTRY_COMPARE(
            openerArguments(),
            (QStringList{"1", QString::fromLatin1(QUrl::fromLocalFile(folder()).toEncoded())}));

        letTheOpenerEnd();
        QTRY_VERIFY(openers(window).isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(boxes->count(), named ? 1 : 0);
        if (named)
            checkNotOpenedBox(boxes->last(), "The folder", folder());
    }

    // No opener on this system, nor any other way the toolkit knows: the
    // folder is named at once.
    void noOpenerAtAll()
    {
        qputenv("PATH", QFile::encodeName(bin->path()));
        QObject window;
        SystemDesktopOpener opener;
        QVERIFY(!opener.openForUser(folder(), "The folder", &window));
        QCOMPARE(boxes->count(), 1);
        checkNotOpenedBox(boxes->last(), "The folder", folder());
        QVERIFY(openers(window).isEmpty());
    }

    // The window goes while its opener runs: the opener is stopped with it,
    // quietly, and nothing is reported afterwards.
    void theOpenerGoesWithItsWindow()
    {
        putOpener("exit 3");
        LogCapture log;
        auto window = std::make_unique<QObject>();
        SystemDesktopOpener opener;
        QVERIFY(opener.openForUser(folder(), "The folder", window.get()));
        QTRY_VERIFY(!openerArguments().isEmpty());
        QFile pidFile(binFile("pid"));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const pid_t pid = pid_t(pidFile.readAll().trimmed().toLongLong());
        QVERIFY(pid > 0);

        window.reset();
        // Ended and collected: no such process any more.
        QCOMPARE(::kill(pid, 0), -1);
        letTheOpenerEnd();
        QCoreApplication::processEvents();
        QCOMPARE(boxes->count(), 0);
        for (const QString &message : log.messages())
            QVERIFY2(!message.contains("Destroyed while process"), qPrintable(message));
    }

    // The rule for every caller, with a stand-in desktop: the box names what
    // and where, the way it was typed, whether no opener starts at all or
    // the one started fails later.
    void theFolderIsNamedAsTyped_data()
    {
        QTest::addColumn<bool>("later");
        QTest::newRow("no opener starts") << false;
        QTest::newRow("the opener fails later") << true;
    }
    void theFolderIsNamedAsTyped()
    {
        QFETCH(bool, later);
        FakeDesktopOpener desktop;
        desktop.failOpens(!later);
        desktop.failOpensLater(later);
        QObject window;
        QCOMPARE(DesktopOpener::instance().openForUser(folder(), "The folder", &window), later);
        QCOMPARE(desktop.opened(), QVector<QUrl>{QUrl::fromLocalFile(folder())});
        QTRY_COMPARE(boxes->count(), 1);
        checkNotOpenedBox(boxes->last(), "The folder", folder());
    }
};

QTEST_MAIN(TestDesktopOpener)
#include "test_desktopopener.moc"
