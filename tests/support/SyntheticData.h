#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

// Large, made-up libraries and client databases for benchmarks and tests,
// written with the program's own table statements. The same seed gives the
// same content. Each file is written in one transaction; an existing file is
// never touched (the generator refuses it rather than risk real data).
namespace SyntheticData {

struct LibrarySpec
{
    int therapies = 2000;
    int steps = 20000; // in total, at least one per therapy
    quint32 seed = 1;
};

struct ClientSpec
{
    int clients = 2000;
    int libraryTherapies = 2000; // queues refer to DOCIDs 1..libraryTherapies
    int maxQueue = 8;            // queue rows per client: 0..maxQueue
    bool photos = true;          // a small JPEG for every client
    int photoSize = 48;          // pixels, square
    // Appointments of random clients (the table is made only when asked for),
    // on the days from firstAppointmentDay on, booked in a random order.
    int appointments = 0;
    QDate firstAppointmentDay = QDate(2026, 1, 1);
    int appointmentDays = 730;
    // Grain added to each pixel (0 to 255): with some, a photo compresses
    // about as badly as a real photograph (a few KB at 240 px with 24).
    int photoGrain = 0;
    quint32 seed = 1;
};

struct Counts
{
    int therapies = 0;
    int steps = 0;
    int clients = 0;
    int photos = 0;
    int queueRows = 0;
    int appointments = 0;
};

// Most frequencies lie within 20 Hz..20 kHz with up to two decimals; a few lie
// below or above, and some steps repeat the step before, so every filter has
// work to do. Run times are whole milliseconds, mostly whole seconds.
bool writeLibrary(const QString &path, const LibrarySpec &spec, Counts *counts = nullptr,
                  QString *error = nullptr);

// Clients with names, details, a colour group, a photo and a queue title;
// their queues in ClientsTherapyQueList; appointments when asked for.
bool writeClients(const QString &path, const ClientSpec &spec, Counts *counts = nullptr,
                  QString *error = nullptr);

} // namespace SyntheticData
