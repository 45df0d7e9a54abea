#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

// Plain files a test puts in place and reads back.
namespace TestFiles {

// The whole content of the file at path; empty when it cannot be read.
QByteArray contentOf(const QString &path);

// Replaces the file at path by one holding content, making its folder
// first; whether all of it was written.
bool write(const QString &path, const QByteArray &content);

} // namespace TestFiles

// While it lives, the process's umask is the test's.
class Umask
{
public:
    explicit Umask(mode_t mask) : previous(::umask(mask)) {}
    ~Umask() { ::umask(previous); }
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;

private:
    mode_t previous;
};
