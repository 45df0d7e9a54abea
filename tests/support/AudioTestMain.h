#pragma once

#include "PrivateSoundServer.h"

#include <QCoreApplication>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

// What sound server a test's process plays into.
enum class TestSoundServer
{
    Own,  // a server of its own (PrivateSoundServer), with its null sink to record
    None, // none answers: every output fails to open
};

// Runs the test object's functions in an application of class App, then
// leaves with _exit once the result is printed: the sound server client
// library may abort in its own static teardown after everything has played.
// _exit runs no destructors, so what the process made outside the test
// object (the sound server's folder) is removed before it.
template <class App, class Test>
[[noreturn]] void runTestAndLeave(int argc, char *argv[], TestSoundServer server)
{
    if (server == TestSoundServer::None)
        qputenv("PULSE_SERVER", "unix:/nonexistent/zelvan-no-sound-server");
    App app(argc, argv);
    PrivateSoundServer sound;
    if (server == TestSoundServer::Own && !sound.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(sound.errorText()));
        std::fflush(stderr);
        sound.stop();
        _exit(1);
    }
    int result;
    {
        Test test;
        result = QTest::qExec(&test, argc, argv);
    }
    sound.stop();
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(result);
}

// The main of a test executable that plays and records sound.
#define ZELVAN_AUDIO_TEST_MAIN(TestClass)                                                          \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        runTestAndLeave<QCoreApplication, TestClass>(argc, argv, TestSoundServer::Own);            \
    }

// The same for a test of what happens when no sound server answers.
#define ZELVAN_NO_SOUND_SERVER_TEST_MAIN(TestClass)                                                \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        runTestAndLeave<QCoreApplication, TestClass>(argc, argv, TestSoundServer::None);           \
    }
