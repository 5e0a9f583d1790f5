// The renumbering of record IDs and links, run when the version-1 data set asks for it, through
// the run's ID table (nothing happens without one). Of the L records of a type converted, those
// whose IDs lie in 1..L keep them and the others take the free numbers of 1..L in the order of
// their old IDs. Then every relation is translated to the new IDs ("Modifying relations: "; one
// whose record is gone is dropped) and every record in the table is written back with its new ID
// and its links translated ("Correcting links for: ... records."). Every problem of a single
// record goes to the error log, which ends with a report of the records whose links were not
// corrected and the advice to repeat the conversion from a backup when there are any.
#pragma once

#include "convert/conversion/steps/conversion_run.h"

namespace kirva::conversion {

void RenumberIdsAndLinks(ConversionRun& run);

// The report: one line per record type (0..10) with fewer records corrected than converted,
// and the advice when there was such a line.
void WriteRenumberingReport(ConversionRun& run);

}  // namespace kirva::conversion
