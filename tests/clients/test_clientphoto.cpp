/*
 * Tests the static helpers of ClientPhoto: scaling a picture into the 320 by 240 frame, encoding a
 * pixmap as JPEG bytes, and the default picture's resource path.
 */
#include "ClientPhoto.h"

#include <QGuiApplication>
#include <QtTest>

// A picture from a file is fitted into the dialog's 320 by 240 frame with its
// proportions kept; the stored photograph is JPEG.
class TestClientPhoto : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected sizes come from the smaller of the two scale factors. For 100 by 50, width
    // gives 3.2 and height 4.8, so 3.2 yields 320 by 160. For 1000 by 2000, height's 0.12 wins and
    // gives 120 by 240. A 1 by 1 square grows to 240 by 240.
    void fitted_data()
    {
        QTest::addColumn<QSize>("original");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("4:3 larger shrinks") << QSize(640, 480) << QSize(320, 240);
        QTest::newRow("wide and small grows") << QSize(100, 50) << QSize(320, 160);
        QTest::newRow("tall") << QSize(1000, 2000) << QSize(120, 240);
        QTest::newRow("exact frame") << QSize(320, 240) << QSize(320, 240);
        QTest::newRow("one pixel") << QSize(1, 1) << QSize(240, 240);
    }
    void fitted()
    {
        QFETCH(QSize, original);
        QFETCH(QSize, shown);
        QImage picture(original, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QCOMPARE(ClientPhoto::fitted(picture).size(), shown);
    }

    void storedAsJpeg()
    {
        QImage picture(160, 120, QImage::Format_RGB32);
        // JPEG is lossy, so the colour read back is only checked to stay within 12 of the red
        // written; the size must match exactly.
        picture.fill(QColor(200, 40, 40));
        const QByteArray bytes = ClientPhoto::jpeg(QPixmap::fromImage(picture));
        QVERIFY(bytes.startsWith("\xff\xd8"));
        QImage back;
        QVERIFY(back.loadFromData(bytes, "JPG"));
        QCOMPARE(back.size(), picture.size());
        QVERIFY(qAbs(back.pixelColor(80, 60).red() - 200) < 12);
        // An empty pixmap yields no bytes at all.
        QVERIFY(ClientPhoto::jpeg(QPixmap()).isEmpty());
    }

    void theDefaultPictureIsInTheResources()
    {
        QVERIFY(!QPixmap(ClientPhoto::defaultPicture()).isNull());
    }
};

QTEST_MAIN(TestClientPhoto)
#include "test_clientphoto.moc"
