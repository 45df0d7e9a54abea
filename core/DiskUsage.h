#pragma once

#include <QString>
#include <QtGlobal>

// Measuring the program folder and showing byte counts.

// The byte total of every file below dirPath, hidden and system files
// included. Symbolic links (and Windows junctions) are not followed or
// counted: a link back into the tree must not make the walk endless, and a
// link takes no space of its own worth reporting. A missing or unreadable
// folder counts 0.
qint64 dirSize(const QString &dirPath);

// "1.50 KB": the size divided by 1024 while it is at least 1024 and a larger
// unit exists (Bytes, KB, MB, GB, TB, PB), two decimals, "." as separator.
QString formatSize(qlonglong size);

// The disk-usage limit for a DiskSize setting: 0..6 give 1, 2, 3, 4, 5, 10 and
// 20 GiB; any other index gives 1 GiB.
qint64 dirSizeInBytes(int id);

// Whether a folder of size bytes is over the limit of the DiskSize index; a
// size equal to the limit is not.
bool exceedsDiskLimit(qint64 size, int id);
