#pragma once
// Names shown in messages: a file name may hold any byte but NUL and "/",
// and a line feed or an escape sequence in it would split a one-line message
// or drive the terminal.
#include <string>

// The text with each control character (bytes 1 to 31 and 127) written as an
// escape: \n, \r and \t for their usual characters, \xHH for the others.
// Every other byte stands as it is, the backslash of a Windows path too.
std::string printable(const std::string& text);
