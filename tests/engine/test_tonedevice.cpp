#include "ToneDevice.h"
#include "ToneRule.h"

#include <QtTest>

class TestToneDevice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // However the output happens to ask, it gets the same stream.
    void oddChunkSizesGiveTheSameStream_data()
    {
        QTest::addColumn<QVector<int>>("chunks");
        QTest::newRow("one byte") << QVector<int>{1};
        QTest::newRow("three bytes") << QVector<int>{3};
        QTest::newRow("mixed") << QVector<int>{1, 7, 4093, 2, 5, 65536, 3, 882};
        QTest::newRow("large") << QVector<int>{1 << 20};
    }
    void oddChunkSizesGiveTheSameStream()
    {
        QFETCH(QVector<int>, chunks);
        const ToneRule rule(728.0f, 300, 44100, LeftOnly);
        QByteArray whole(int(rule.byteCount()), '\0');
        rule.render(0, whole.data(), whole.size());

        ToneDevice device(rule);
        QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QVERIFY(device.isSequential());
        QCOMPARE(device.size(), rule.byteCount());
        QByteArray streamed;
        for (int i = 0; !device.atEnd(); ++i) {
            const QByteArray chunk = device.read(chunks[i % chunks.size()]);
            QVERIFY(!chunk.isEmpty());
            streamed += chunk;
            QCOMPARE(device.bytesAvailable(), rule.byteCount() - streamed.size());
        }
        QCOMPARE(streamed.size(), whole.size());
        QVERIFY(streamed == whole);
        // At the end a read returns nothing.
        char spare[16];
        QCOMPARE(device.read(spare, sizeof spare), 0);
    }

    void discardedRestReadsAsTheEnd()
    {
        ToneDevice device(ToneRule(440.0f, 1000, 44100, RightOnly));
        QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QCOMPARE(device.read(100).size(), 100);
        device.discardRest();
        QVERIFY(device.atEnd());
        QCOMPARE(device.bytesAvailable(), 0);
        QVERIFY(device.read(100).isEmpty());
    }

    // Handed-back samples are read again, a whole number of cycles of them,
    // so the stream goes on in phase; never more than was read.
    void givenBackSamplesAreReadAgainInWholeCycles_data()
    {
        QTest::addColumn<float>("frequency");
        QTest::addColumn<int>("readFrames");
        QTest::addColumn<int>("givenFrames");
        QTest::addColumn<int>("rewoundFrames");
        // 441 Hz: 100 frames a cycle.
        QTest::newRow("nearest whole cycles") << 441.0f << 1000 << 230 << 200;
        QTest::newRow("rounded up") << 441.0f << 1000 << 260 << 300;
        QTest::newRow("less than half a cycle") << 441.0f << 1000 << 40 << 0;
        QTest::newRow("all that was read") << 441.0f << 1000 << 1000 << 1000;
        QTest::newRow("more than was read") << 441.0f << 1000 << 5000 << 1000;
        // 11025 Hz: 4 frames a cycle.
        QTest::newRow("short cycles") << 11025.0f << 4410 << 4001 << 4000;
    }
    void givenBackSamplesAreReadAgainInWholeCycles()
    {
        QFETCH(float, frequency);
        QFETCH(int, readFrames);
        QFETCH(int, givenFrames);
        QFETCH(int, rewoundFrames);
        const ToneRule rule(frequency, 1000, 44100, LeftOnly);
        ToneDevice device(rule);
        QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QCOMPARE(device.read(readFrames * 4).size(), readFrames * 4);

        device.giveBack(qint64(givenFrames) * 4);
        const qint64 from = qint64(readFrames - rewoundFrames) * 4;
        QCOMPARE(device.bytesRead(), from);
        QCOMPARE(device.bytesAvailable(), rule.byteCount() - from);
        QByteArray expected(400, '\0');
        rule.render(from, expected.data(), expected.size());
        QVERIFY(device.read(400) == expected);
        // A whole number of cycles back, the wave is where it was.
        QByteArray atRead(400, '\0');
        rule.render(qint64(readFrames) * 4, atRead.data(), atRead.size());
        QVERIFY(expected == atRead);
    }

    void stepWithoutFramesIsEmpty()
    {
        ToneDevice device(ToneRule(0.0f, 1000, 44100, LeftOnly));
        QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QCOMPARE(device.size(), 0);
        QVERIFY(device.atEnd());
    }
};

QTEST_GUILESS_MAIN(TestToneDevice)
#include "test_tonedevice.moc"
