#pragma once

#include <QProcess>
#include <QString>

class QFileDevice;

// The MP3 encoder as a child process that reads the WAV file on its standard
// input and writes the MP3 file on its standard output, both files the
// program holds open: the encoder never opens either by its name, so a link
// or another file put at one of those names while it runs is neither read
// nor written.
//
// It is given them by the names of its own standard input and output
// ("/dev/fd/0", "/dev/fd/1") rather than "-": with "-" the encoder leaves
// out the header a VBR file's length and seeking depend on, and says nothing
// of its progress. Those names open the very files it was handed, at their
// start, and the MP3 file can be gone back into for that header.
//
// Only its standard error is read; nothing goes to it through a pipe.
class EncoderProcess : public QProcess
{
public:
    // Both files stay open for as long as the process runs.
    EncoderProcess(QFileDevice &input, QFileDevice &output, QObject *parent = nullptr);

    // The names the encoder's command line gives for the two files.
    QString inputName() const { return inputPath; }
    QString outputName() const { return outputPath; }

protected:
    void setupChildProcess() override;

private:
    int inputDescriptor = -1;
    int outputDescriptor = -1;
    QString inputPath;
    QString outputPath;
};
