#pragma once

#include "AudioTestMain.h"

#include <QApplication>

// The mains of window tests whose channels open audio outputs: like
// ZELVAN_AUDIO_TEST_MAIN (AudioTestMain.h), with a QApplication.

// Played into a sound server of the test's own.
#define ZELVAN_WINDOW_AUDIO_TEST_MAIN(TestClass)                                                   \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        runTestAndLeave<QApplication, TestClass>(argc, argv, TestSoundServer::Own);                \
    }

// With no sound server: every run fails at its first step and nothing reaches
// a sound card or a test sink.
#define ZELVAN_WINDOW_NO_SOUND_SERVER_TEST_MAIN(TestClass)                                         \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        runTestAndLeave<QApplication, TestClass>(argc, argv, TestSoundServer::None);               \
    }
