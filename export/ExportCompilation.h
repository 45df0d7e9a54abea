#pragma once

#include "QueueCompiler.h"

// The export's step lists, compiled through the shared frequency filter: a
// client's queue (read from the client database, which is closed before the
// library opens) or one library therapy.
namespace ExportCompilation {

CompiledQueue clientQueue(qint64 clientId, const FilterSettings &settings);
CompiledQueue singleTherapy(qint64 docId, const FilterSettings &settings);

} // namespace ExportCompilation
