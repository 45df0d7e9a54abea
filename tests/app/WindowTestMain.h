#pragma once

#include <QApplication>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

// The main of a window test whose channels open audio outputs: like
// ZELVAN_AUDIO_TEST_MAIN (AudioTestMain.h) it leaves with _exit, skipping the
// sound client library's static teardown, once the test object is gone and
// its result printed. Before the application is made, `beforeApp` runs.
#define ZELVAN_WINDOW_TEST_MAIN_WITH(TestClass, beforeApp)                                         \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        beforeApp;                                                                                 \
        QApplication app(argc, argv);                                                              \
        int result;                                                                                \
        {                                                                                          \
            TestClass test;                                                                        \
            result = QTest::qExec(&test, argc, argv);                                              \
        }                                                                                          \
        std::fflush(stdout);                                                                       \
        std::fflush(stderr);                                                                       \
        _exit(result);                                                                             \
    }

// Played into the test sound server.
#define ZELVAN_WINDOW_AUDIO_TEST_MAIN(TestClass) ZELVAN_WINDOW_TEST_MAIN_WITH(TestClass, (void)0)

// With no sound server: every run fails at its first step and nothing reaches
// a sound card or the test sink.
#define ZELVAN_WINDOW_NO_SOUND_SERVER_TEST_MAIN(TestClass)                                         \
    ZELVAN_WINDOW_TEST_MAIN_WITH(                                                                  \
        TestClass, qputenv("PULSE_SERVER", "unix:/nonexistent/zelvan-no-sound-server"))
