#pragma once

#include <QString>
#include <QStringList>

// The names of the entries made in one folder (created there or renamed into
// it) while the object lives, as the system reports them: a test learns
// from them the names that the code under test gives its temporary files.
// The system notes each one as it is made, so the names are all there as
// soon as the code that made them has returned.
class CreatedNames
{
public:
    explicit CreatedNames(const QString &folder);
    ~CreatedNames();
    CreatedNames(const CreatedNames &) = delete;
    CreatedNames &operator=(const CreatedNames &) = delete;

    bool isWatching() const { return fd >= 0; }
    // Every name made since the object was made, in order, each once.
    QStringList names();

private:
    int fd = -1;
    QStringList seen;
};

// What a kill while the names were in use would leave: each name, and beside
// each that is no journal the journal SQLite keeps for it; each name once.
QStringList withJournals(const QStringList &names);
