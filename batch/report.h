#pragma once
#include <ostream>
#include <string>

// Every line vellomar-batch writes to standard error, but for the one line
// that ends a lost MPI job from a signal handler (farmwatch.h): its name, a
// colon and the message on one line, with control characters shown escaped
// (text/printable.h), so that a name in it can neither split the line nor
// drive the terminal.
void tell(std::ostream& err, const std::string& message);

// Tells the message and returns exitCode.
int refuse(std::ostream& err, const std::string& message, int exitCode);
