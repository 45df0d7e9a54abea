#pragma once

#include <QCoreApplication>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

// The main of a test executable that opens audio outputs. The sound server
// client library may abort in its own static teardown after everything has
// played, so the test leaves with _exit once its result is printed.
#define ZELVAN_AUDIO_TEST_MAIN(TestClass)                                                          \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QCoreApplication app(argc, argv);                                                          \
        TestClass test;                                                                            \
        const int result = QTest::qExec(&test, argc, argv);                                        \
        std::fflush(stdout);                                                                       \
        std::fflush(stderr);                                                                       \
        _exit(result);                                                                             \
    }

// The same for a test of what happens when no sound server answers: the
// client library is pointed at a socket that does not exist.
#define ZELVAN_NO_SOUND_SERVER_TEST_MAIN(TestClass)                                                \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        qputenv("PULSE_SERVER", "unix:/nonexistent/zelvan-no-sound-server");                       \
        QCoreApplication app(argc, argv);                                                          \
        TestClass test;                                                                            \
        const int result = QTest::qExec(&test, argc, argv);                                        \
        std::fflush(stdout);                                                                       \
        std::fflush(stderr);                                                                       \
        _exit(result);                                                                             \
    }
