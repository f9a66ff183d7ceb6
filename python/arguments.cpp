/*
 * Turns Python keyword values into the batch runner's command-line words and reads them with the
 * runner's own parser. optionText renders one value and listText joins several for a list option.
 * parsedCommandLine gives the assembled words to parseBatchOptions and turns an error or help
 * result into ValueError.
 */
#include "python/arguments.h"

#include "text/printable.h"

namespace py = pybind11;

ParsedOptions parsedCommandLine(const std::vector<std::string>& arguments)
{
    // The program name fills argv[0]; the pointers from c_str stay valid only while arguments
    // lives, which covers the parse call below.
    std::vector<const char*> argv{"vellomar-batch"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    ParsedOptions parsed = parseBatchOptions(int(argv.size()), argv.data());
    // Help is refused as well, since a Python call has nowhere to print it; the parser's text
    // becomes the message.
    if (parsed.status == ParseStatus::Error || parsed.status == ParseStatus::Help)
        throw py::value_error(printable(parsed.text));
    return parsed;
}

std::string optionText(py::handle value)
{
    if (py::isinstance<py::str>(value))
        return value.cast<std::string>();
    // A whole number (Python's or NumPy's) keeps all its digits.
    if (PyIndex_Check(value.ptr()))
        return py::str(py::int_(py::reinterpret_borrow<py::object>(value)));
    if (PyFloat_Check(value.ptr()) || py::hasattr(value, "__float__"))
        return py::repr(py::float_(py::reinterpret_borrow<py::object>(value)));
    return py::str(value);
}

std::string listText(py::handle values)
{
    // A lone value is a list of one.
    if (py::isinstance<py::str>(values) || !py::hasattr(values, "__iter__"))
        return optionText(values);
    std::string text;
    // For example [(64, 32), 128] becomes "64x32,128".
    for (const py::handle item : values) {
        std::string itemText;
        // A (width, height) pair of --sizes.
        if (py::isinstance<py::tuple>(item) || py::isinstance<py::list>(item)) {
            for (const py::handle side : item)
                itemText += (itemText.empty() ? "" : "x") + optionText(side);
        } else {
            itemText = optionText(item);
        }
        text += (text.empty() ? "" : ",") + itemText;
    }
    return text;
}
