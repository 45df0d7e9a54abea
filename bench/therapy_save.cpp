// Saving a therapy with 1,000 rows into a 5,000-therapy library: the insert
// of a new therapy and the edit that replaces all its rows, each in one
// transaction.
#include "LibraryBench.h"
#include "LibraryRecords.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    LibraryBench::Setup setup(0);
    if (!setup.ok)
        return 1;
    TherapyRecord record;
    record.ItemCode = QStringLiteral("B00001");
    record.ScientificName = QStringLiteral("Bench therapy");
    record.CommonName = QStringLiteral("Thousand rows");
    record.TotalTime = QStringLiteral("16:40:00");
    for (int i = 0; i < 1000; ++i)
        record.steps.append({QString::number(20 + i * 7.5, 'f', 2), QStringLiteral("60000")});

    const double insertMs = LibraryBench::medianMs(7, [&] {
        TherapyRecord fresh = record;
        if (LibraryRecords::insert(fresh) != LibraryRecords::Outcome::Done)
            std::fprintf(stderr, "insert failed\n");
        record.DOCID = fresh.DOCID;
    });
    const double updateMs = LibraryBench::medianMs(7, [&] {
        if (LibraryRecords::update(record) != LibraryRecords::Outcome::Done)
            std::fprintf(stderr, "update failed\n");
    });
    LibraryBench::report("add a therapy with 1,000 rows", insertMs, 100);
    LibraryBench::report("edit a therapy with 1,000 rows (all rows replaced)", updateMs, 100);
    return 0;
}
