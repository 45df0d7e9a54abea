/*
 * Points HOME at a temporary folder while the object lives and restores the earlier value when it
 * is destroyed.
 */
#include "TempHome.h"

#include "ProgramFolder.h"

#include <QDir>

TempHome::TempHome() : previousHome(qgetenv("HOME"))
{
    qputenv("HOME", QFile::encodeName(dir.path()));
}

TempHome::~TempHome() { qputenv("HOME", previousHome); }

QString TempHome::programFolder() const
{
    QDir().mkpath(ProgramFolder::path());
    return ProgramFolder::path();
}
