// Scripting of the simulated device SDK from Python (tests and the demo).
//
// It registers no class at all, only functions over plain Python values, so that loading it
// beside ZelStreamsPyth changes nothing in what ZelStreamsPyth accepts.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "SimCore.h"
#include "SimLog.h"
#include "SimTiff.h"
#include "ZelCommon.h"
#include "ZelException.h"

namespace py = pybind11;

namespace
{
    // A text of the simulated device as a str: it may hold a caller's bytes (a scripted error
    // text, a file name) that are not UTF-8, shown as Python's "backslashreplace" shows them, as
    // ZelStreamsPyth shows them.
    py::str Text(const std::string& text)
    {
        // The "backslashreplace" handler turns every byte that is not part of valid UTF-8 into a
        // \xNN escape instead of failing. A null result therefore means the decoder itself failed
        // and left a Python error set, which error_already_set carries back to Python.
        PyObject* result = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "backslashreplace");
        if (!result)
            throw py::error_already_set();
        // reinterpret_steal takes over the one reference PyUnicode_DecodeUTF8 returned, so the str
        // is released exactly once when the py::str goes away, with no extra reference added.
        return py::reinterpret_steal<py::str>(result);
    }
}

PYBIND11_MODULE(ZelSimControl, m)
{
    m.doc() = "Scripting, call journal and counters of the simulated Zel device";

    // The module's exception, raised here as ZelStreamsPyth raises it.
    py::register_local_exception_translator([](std::exception_ptr raised) {
        // A local translator only sees exceptions thrown by this module's functions, so
        // ZelStreamsPyth's own translation is untouched. Any type other than ZelDev::CException
        // escapes this try and is left to the next translator pybind11 knows.
        try
        {
            // A null exception_ptr is skipped, since rethrowing a null one is undefined behaviour.
            if (raised)
                std::rethrow_exception(raised);
        }
        catch (const ZelDev::CException& e)
        {
            // Going through Text lets a scripted error text that is not UTF-8 still reach Python
            // as the RuntimeError's message instead of failing the translation.
            PyErr_SetObject(PyExc_RuntimeError, Text(e.what()).ptr());
        }
    });

    m.def("reset", &ZelSim::Reset, "Forget scripted failures, empty results, values and the journal.");
    m.def(
        "fail",
        [](const std::string& op, long long code, const std::string& text, int count) {
            // The code goes through uint32_t before int so an unsigned 32-bit value given from
            // Python keeps its bit pattern: 0xFFFFFFFF becomes 4294967295, then the int -1, and -1
            // itself passes through unchanged.
            ZelSim::ScriptFailure(op, static_cast<int>(static_cast<uint32_t>(code)), text, count);
        },
        py::arg("op"), py::arg("code"), py::arg("text") = "", py::arg("count") = 1,
        "Make the next `count` calls of `op` fail with `code` and `text`, a str or bytes (count -1: every call, "
        "0: none; an empty text takes the library's text for the code).");
    m.def("empty", &ZelSim::ScriptEmpty, py::arg("op"), py::arg("count") = 1,
          "Make the next `count` results of `op` empty (an empty handle or frame; -1: always, 0: never).");
    m.def(
        "set_value",
        [](const std::string& key, py::object value) {
            // bool is tested together with int because a Python bool is an int subclass; True is
            // stored as the integer 1. int is tested before float, so an int never becomes a
            // double. Anything that is not str or bytes falls to the vector<double> cast, so a
            // list of numbers works and other types raise a cast error.
            if (py::isinstance<py::bool_>(value) || py::isinstance<py::int_>(value))
                ZelSim::SetValue(key, value.cast<long long>());
            else if (py::isinstance<py::float_>(value))
                ZelSim::SetValue(key, value.cast<double>());
            else if (py::isinstance<py::str>(value) || py::isinstance<py::bytes>(value))
                ZelSim::SetValue(key, value.cast<std::string>());
            else
                ZelSim::SetValue(key, value.cast<std::vector<double>>());
        },
        py::arg("key"), py::arg("value"),
        "Set a value the simulated device reads (an out-value or a setting); a text is a str or bytes.");
    m.def("clear_value", &ZelSim::ClearValue, py::arg("key"));
    m.def(
        "journal",
        [](const std::string& prefix) {
            py::list out;
            // compare(0, prefix.size(), prefix) checks only the first prefix.size() characters of
            // the name. An empty prefix matches every entry, a name shorter than the prefix never
            // matches, and "CHwInformation::Get" matches "CHwInformation::GetSensors".
            for (const auto& entry : ZelSim::Journal())
                if (entry.op.compare(0, prefix.size(), prefix) == 0)
                {
                    py::list args;
                    for (const std::string& arg : entry.args)
                        args.append(Text(arg));
                    // Both the operation name and each argument are decoded with Text, so
                    // arguments holding non-UTF-8 bytes (file names, error texts) do not make the
                    // whole call fail.
                    out.append(py::make_tuple(Text(entry.op), args));
                }
            return out;
        },
        py::arg("prefix") = "",
        "The SDK calls received while the journal was on, as (operation, [arguments]) in order; only the "
        "operations whose names start with `prefix`.");
    m.def("clear_journal", &ZelSim::ClearJournal);
    m.def("set_journaling", &ZelSim::SetJournaling, py::arg("on"),
          "Turn the journal on or off (off when the process starts; reset keeps the setting). While it is "
          "off the simulated device records no call.");
    m.def("journaling", &ZelSim::Journaling, "Whether the journal records calls.");
    m.def(
        "tiff_read",
        [](const std::string& path) -> py::object {
            // These stay zero unless ReadHeader succeeds; on a header failure the pixels are never
            // read and the caller gets None.
            uint32_t width = 0, height = 0, bytesPerPixel = 0;
            ZelCommon::CTiffFile::ETiffFormat format{};
            ZelCommon::CTiffFile::CMetaData meta;
            if (ZelCommon::CTiffFile::ReadHeader(path, width, height, bytesPerPixel, format, meta) !=
                ZelCommon::CTiffFile::eOK)
                return py::none();
            uint8_t* data = nullptr;
            // ReadData hands back a buffer through data, and only ReadData's result decides
            // whether the pixels are copied.
            const auto read = ZelCommon::CTiffFile::ReadData(path, data, width, height, bytesPerPixel);
            // The size is multiplied in size_t so a large image does not wrap in 32 bits; 65536 x
            // 65536 x 1 would give 0 as a uint32_t product. A failed pixel read still returns the
            // header fields, with empty bytes.
            py::bytes pixels = read == ZelCommon::CTiffFile::eOK
                                   ? py::bytes(reinterpret_cast<const char*>(data),
                                               static_cast<size_t>(width) * height * bytesPerPixel)
                                   : py::bytes();
            // The buffer is released on both paths, after py::bytes has copied it, so this call
            // leaves no buffer of its own outstanding in the count tiff_buffers reports.
            ZelCommon::CTiffFile::FreeData(data);
            // The format enumerator is passed as its int value so Python receives a plain number.
            return py::make_tuple(width, height, bytesPerPixel, static_cast<int>(format), pixels);
        },
        py::arg("path"),
        "A TIFF file as the SDK's reader sees it: (width, height, bytes per pixel, format number, pixel bytes), "
        "or None when it cannot be read.");
    m.def("tiff_description", [](const std::string& path) { return ZelCommonSim::TiffDescription(path); },
          py::arg("path"), "The description the SDK's writer stored in a TIFF file (\"\" when none).");
    m.def("tiff_buffers", &ZelCommonSim::TiffBuffersLive,
          "How many pixel buffers the SDK's TIFF reader handed out that have not been released.");
    m.def("live", &ZelSim::Live, py::arg("kind"),
          "How many SDK objects of a kind exist now (\"waiting register\": how many Register calls of "
          "streams and sensors wait for a call of the callback they replaced).");
    m.def(
        "raise_event",
        [](const std::string& event, const std::vector<std::string>& args) {
            // Not a scoped release: a daemon thread that takes the lock back while the interpreter
            // exits is ended by the interpreter, and that ending must not run through a destructor.
            PyThreadState* thread = PyEval_SaveThread();
            // The interpreter lock is released while Raise runs, so listeners that call back into
            // Python, on this thread or another, can take the lock instead of waiting for this
            // thread.
            int listeners = 0;
            try
            {
                listeners = ZelSim::Raise(event, args);
            }
            catch (...)
            {
                // The lock is taken back before rethrowing, because pybind11 must translate the
                // exception into a Python error while holding it.
                PyEval_RestoreThread(thread);
                throw;
            }
            PyEval_RestoreThread(thread);
            return listeners;
        },
        py::arg("event"), py::arg("args") = std::vector<std::string>{},
        "Raise a named event in the simulated device; returns how many listeners took it.");
    m.def(
        "log_records",
        [] {
            py::list out;
            // Source and message are decoded with Text, so a record with non-UTF-8 bytes reads
            // back escaped instead of failing the whole list.
            for (const auto& record : ZelCommonSim::ReadLog())
                out.append(py::make_tuple(record.severity, Text(record.source), Text(record.message)));
            return out;
        },
        "The records the SDK logger wrote, as (severity, source, message), read back from its file (bytes that "
        "are not UTF-8 shown as by errors=\"backslashreplace\").");
    m.def("clear_log", &ZelCommonSim::ClearLog);
    m.def("log_path", &ZelCommonSim::LogPath);
    m.def("set_log_path", &ZelCommonSim::SetLogPath, py::arg("path"));
    m.def(
        "raise_exception",
        [](long long code, const std::string& name, const std::string& message, bool formatted) {
            // The formatted path hands the message over as the argument of "%s", so a percent sign
            // in it is copied as it is, not read as a directive.
            if (formatted)
                throw ZelDev::CException(static_cast<int>(code), name, __FILE__, __LINE__, ZelDev::kLogSource,
                                         "%s", message.c_str());
            // Unlike fail, the code is narrowed straight to int here, without passing through
            // uint32_t first.
            throw ZelDev::CException(static_cast<int>(code), name, __FILE__, __LINE__, ZelDev::kLogSource, message);
        },
        py::arg("code"), py::arg("name"), py::arg("message"), py::arg("formatted") = false,
        "Raise the module's exception type, built as the module builds it, for tests of its reporting.");
}
