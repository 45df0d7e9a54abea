#include "EncoderProcess.h"

#include <QFileDevice>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

EncoderProcess::EncoderProcess(QFileDevice &input, QFileDevice &output, QObject *parent)
    : QProcess(parent)
{
    // No pipes: the child's standard input and output become the two files
    // once it has started.
    setStandardInputFile(QProcess::nullDevice());
    setStandardOutputFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
    inputDescriptor = input.handle();
    outputDescriptor = output.handle();
    inputPath = QStringLiteral("/dev/fd/0");
    outputPath = QStringLiteral("/dev/fd/1");
#else
    // Without a way to hand a child open files, it gets their names.
    inputPath = input.fileName();
    outputPath = output.fileName();
#endif
}

// In the child, between fork and exec: system calls only.
void EncoderProcess::setupChildProcess()
{
#ifdef Q_OS_UNIX
    if (inputDescriptor < 0 || outputDescriptor < 0 || ::dup2(inputDescriptor, STDIN_FILENO) < 0 ||
        ::dup2(outputDescriptor, STDOUT_FILENO) < 0)
        ::_exit(127);
#endif
}
