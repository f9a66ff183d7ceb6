/*
 * Prefixes each message with the program's name, shows it through printable, and ends the line.
 */
#include "batch/report.h"

#include "text/printable.h"

void tell(std::ostream& err, const std::string& message) { err << "vellomar-batch: " << printable(message) << '\n'; }

int refuse(std::ostream& err, const std::string& message, int exitCode)
{
    tell(err, message);
    return exitCode;
}
