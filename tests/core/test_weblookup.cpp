/*
 * Tests webLookupUrl, which joins a configured base address and a name into a lookup URL. The
 * first pair of slots checks the exact encoded address for various names and bases. The second
 * decodes the query again to show the whole name reaches the search service as one value.
 */
#include "TempHome.h"
#include "WebLookup.h"

#include <QUrlQuery>
#include <QtTest>

class TestWebLookup : public QObject
{
    Q_OBJECT
    TempHome home;

private Q_SLOTS:
    void buildsTheAddress_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("address");

        // Reserved characters in the name are percent-encoded, blanks as %20 and non-ASCII text as
        // its UTF-8 bytes. For example, "C++ #1?" becomes C%2B%2B%20%231%3F.
        const QString search = "https://search.example.org/search?q=";
        QTest::newRow("plain name")
            << search << "Influenza" << QByteArray("https://search.example.org/search?q=Influenza");
        QTest::newRow("blank") << search << "Common cold"
                               << QByteArray("https://search.example.org/search?q=Common%20cold");
        QTest::newRow("ampersand")
            << search << "Bones & joints"
            << QByteArray("https://search.example.org/search?q=Bones%20%26%20joints");
        QTest::newRow("hash, plus, question mark")
            << search << "C++ #1?"
            << QByteArray("https://search.example.org/search?q=C%2B%2B%20%231%3F");
        QTest::newRow("slash and accents")
            << search << QString::fromUtf8("Ärger/ü")
            << QByteArray("https://search.example.org/search?q=%C3%84rger%2F%C3%BC");
        QTest::newRow("plain http") << "http://search.example.org/?q="
                                    << "x" << QByteArray("http://search.example.org/?q=x");
        // A capitalised scheme is accepted and lowercased in the result.
        QTest::newRow("scheme in capitals")
            << "HTTPS://search.example.org/s?q="
            << "x" << QByteArray("https://search.example.org/s?q=x");
        // A slash in the name is encoded too, so the name stays one path segment.
        QTest::newRow("name in the path")
            << "https://wiki.example.org/wiki/"
            << "A/B" << QByteArray("https://wiki.example.org/wiki/A%2FB");
        // An empty base, the file, javascript and ftp schemes, a missing host and a missing scheme
        // each give an empty QUrl, which encodes to an empty QByteArray.
        QTest::newRow("empty setting") << ""
                                       << "x" << QByteArray();
        QTest::newRow("file") << "file:///etc/"
                              << "passwd" << QByteArray();
        QTest::newRow("script") << "javascript:alert(1)//"
                                << "x" << QByteArray();
        QTest::newRow("ftp") << "ftp://files.example.org/"
                             << "x" << QByteArray();
        QTest::newRow("no host") << "https:///search?q="
                                 << "x" << QByteArray();
        QTest::newRow("no scheme") << "search.example.org/?q="
                                   << "x" << QByteArray();
    }
    void buildsTheAddress()
    {
        QFETCH(QString, base);
        QFETCH(QString, name);
        QFETCH(QByteArray, address);
        const QUrl url = webLookupUrl(base, name);
        QCOMPARE(url.toEncoded(), address);
        // Checks that a refused base yields an empty URL, not merely one that encodes to nothing.
        QCOMPARE(url.isEmpty(), address.isEmpty());
    }

    // The search service must receive the name, not a part of it.
    void theQueryCarriesTheWholeName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("ampersand") << "Bones & joints";
        QTest::newRow("hash") << "Type #2";
        QTest::newRow("plus") << "C++";
        QTest::newRow("question mark") << "Why?";
        QTest::newRow("equals and percent") << "a=b 100%";
    }
    void theQueryCarriesTheWholeName()
    {
        QFETCH(QString, name);
        const QUrl url = webLookupUrl("https://search.example.org/search?q=", name);
        // An encoded # leaves no fragment. Encoded & and = leave exactly one query item, whose
        // decoded q value is the full name.
        QVERIFY(url.isValid());
        QVERIFY(!url.hasFragment());
        const QUrlQuery query(url);
        QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 1);
        // A form decoder reads "+" as a blank, so a "+" in the name must arrive encoded.
        QVERIFY(!url.query(QUrl::FullyEncoded).contains('+'));
        QCOMPARE(query.queryItemValue("q", QUrl::FullyDecoded), name);
    }
};

QTEST_GUILESS_MAIN(TestWebLookup)
#include "test_weblookup.moc"
