#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Points HOME at a fresh temporary folder for the lifetime of the object, so
// no test ever reads or writes the real program folder. Create it before
// anything reads the home folder (initTestCase or the test's constructor).
class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    QString path() const { return dir.path(); }
    // The program folder inside the temporary home ("<home>/Zelvan"), created.
    QString programFolder() const;

private:
    QTemporaryDir dir;
    QByteArray previousHome;
};
