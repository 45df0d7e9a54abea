#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Reads square waves back from sample values: where the tone sounds and at
// which pitch.
namespace ToneAnalysis {

// A stretch of sound: samples [begin, end).
struct Stretch
{
    qint64 begin = 0;
    qint64 end = 0;
    double pitch = 0; // Hz, from the spacing of the rising edges
    qint64 length() const { return end - begin; }
};

// Indices n in [begin, end) where the wave goes from below 0 to above 0
// (zeros between count as neither).
QVector<qint64> risingEdges(const QVector<qint16> &samples, qint64 begin, qint64 end);

// The average frequency between the first and the last rising edge in
// [begin, end); 0 when there are fewer than two edges.
double pitch(const QVector<qint16> &samples, int sampleRate, qint64 begin, qint64 end);

// The stretches of non-zero samples, split where at least minGap zeros lie
// between them, each with its pitch.
QVector<Stretch> stretches(const QVector<qint16> &samples, int sampleRate, int minGap);

// Consecutive stretches of about the same pitch (within 1 %) joined into one,
// so a short drop-out within a step does not look like another step.
QVector<Stretch> joinSamePitch(const QVector<Stretch> &parts, const QVector<qint16> &samples,
                               int sampleRate);

// The stretches of stretches(), each split further where the pitch changes by
// more than a fifth of itself within a few cycles (two tones that follow each
// other without a gap), and the parts of one pitch joined as joinSamePitch
// does: the tones heard, in order. A split lies on the first rising edge of
// the new tone, to within a cycle.
QVector<Stretch> tones(const QVector<qint16> &samples, int sampleRate, int minGap);

// The largest absolute sample value in [begin, end).
int peak(const QVector<qint16> &samples, qint64 begin, qint64 end);

// The longest run of zeros that lies between sound within [begin, end).
qint64 longestSilence(const QVector<qint16> &samples, qint64 begin, qint64 end);
// The index of the first of two samples in a row that are 0, from `from` on;
// the end of the samples when there are none.
qint64 firstZeros(const QVector<qint16> &samples, qint64 from);
// The index of the last sample in [begin, end) that is not 0; begin − 1 when
// there is none.
qint64 lastSound(const QVector<qint16> &samples, qint64 begin, qint64 end);

bool allZero(const QVector<qint16> &samples);

// The samples with their silences of a millisecond and more taken out. A
// drop-out of the output (the server plays silence while the stream is
// empty, then the sound goes on where it stopped) then neither splits a tone
// nor stretches its cycles, so a test of something else reads the tones as
// they would be without it. The zeros of a step's own fade and of the next
// step's rise are fewer, and stay.
QVector<qint16> withoutSilences(const QVector<qint16> &samples, int sampleRate);

// The drop-outs of an output: silences of a millisecond and more that cut the
// sound off at its level and after which it goes on at its level, as when the
// sound server plays silence while a stream is empty and then the rest of the
// stream. A pause, a stop and a step end with a fade, and the sound after a
// pause or a step rises from silence: their silences are none.
QVector<Stretch> dropOuts(const QVector<qint16> &samples, int sampleRate);
// For a failure message: the drop-outs of the samples, as "; drop-outs of
// the output: 34.0 ms at 1.270 s, ...", or an empty text when there are none.
QString dropOutsNamed(const QVector<qint16> &samples, int sampleRate);

// The period of the test server's sink (AudioRecorder::start) for a test of
// channels started together: the sink begins a stream only with its next
// block, so two streams started at the same moment, but either side of a
// block's start, are heard one period apart. A period well within what such
// a test allows leaves the test to measure the program, not the sink. (A
// sound card's sink rewinds and takes a stream started late into the block
// it is playing.)
constexpr int StartPeriodMs = 5;

// For a failure message: how far apart the onsets of channel A (left) and B
// (right) lie (`apart` samples, B after A), the test sink's period, and the
// drop-outs of either side.
QString onsetsApart(const QVector<qint16> &left, const QVector<qint16> &right, qint64 apart,
                    int sampleRate);

} // namespace ToneAnalysis
