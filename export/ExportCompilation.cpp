/*
 * Compiles the export's step list from a client's stored queue or from a single library document
 * id, both through compileFromLibrary.
 */
#include "ExportCompilation.h"

#include "Database.h"
#include "ProgramFolder.h"

namespace ExportCompilation {

CompiledQueue clientQueue(qint64 clientId, const FilterSettings &settings)
{
    QStringList therapyIds;
    {
        Database clients(ProgramFolder::clientDatabasePath());
        if (!clients.isOpen())
            return CompiledQueue();
        therapyIds = readClientQueue(clients.handle(), QString::number(clientId));
    }
    // An unopened client database and an empty queue both give an empty CompiledQueue, and the
    // library is never opened for them.
    if (therapyIds.isEmpty())
        return CompiledQueue();
    return compileFromLibrary(therapyIds, settings);
}

CompiledQueue singleTherapy(qint64 docId, const FilterSettings &settings)
{
    return compileFromLibrary({QString::number(docId)}, settings);
}

} // namespace ExportCompilation
