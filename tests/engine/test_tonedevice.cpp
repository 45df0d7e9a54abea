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
