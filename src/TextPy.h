// Texts handed to Python that the module did not write itself: the SDK's texts (error texts,
// names, versions) and what a caller passed as bytes (a file name, a record's text field), which
// come back in exception messages, the error value's description and the text results.
//
// Neither is known to be UTF-8. Python's own decoding of such a text would fail on the first byte
// that is not, losing the whole text (an exception with an empty message) or raising
// UnicodeDecodeError where the text is read. Here the text is decoded as UTF-8 and every byte that
// is not part of a valid sequence is shown as Python's "backslashreplace" shows it: b'caf\xe9'
// reads 'caf\\xe9'. A UTF-8 text comes out exactly as before, at the same cost.
#pragma once

#include <Python.h>

#include <string>
#include <string_view>

#ifndef ZEL_BINDING_INTERNALS_FIRST
#error "TextPy.h is read after BindingInternals.h, which reads the binding library and declares the conversion of texts: include BindingInternals.h first in every source of the module that uses the binding library."
#endif

namespace ZelPy
{
    // A new reference to the text as a Python str; null, with the Python error set, only when
    // memory runs out. Under the interpreter lock.
    inline PyObject* NewText(const char* data, size_t size)
    {
        return PyUnicode_DecodeUTF8(data, static_cast<Py_ssize_t>(size), "backslashreplace");
    }

    inline pybind11::str Text(const std::string& text)
    {
        PyObject* result = NewText(text.data(), text.size());
        if (!result)
            throw pybind11::error_already_set();
        return pybind11::reinterpret_steal<pybind11::str>(result);
    }

    // Sets the Python error `type` with `message`, a text that may carry one the module did not
    // write (an exception's what(), an SDK text), where a failure reaches Python by a return
    // value. Raises nothing: when memory runs out, the error set is the MemoryError.
    inline void SetError(PyObject* type, std::string_view message)
    {
        PyObject* text = NewText(message.data(), message.size());
        if (!text)
            return;
        PyErr_SetObject(type, text);
        Py_DECREF(text);
    }

    // Raises the Python exception `type` with `message`, through the binding library. Its own
    // exceptions (pybind11::buffer_error(text), ...) would set the message with Python's strict
    // decoding, and so without any message when the text is not UTF-8.
    [[noreturn]] inline void Raise(PyObject* type, std::string_view message)
    {
        SetError(type, message);
        throw pybind11::error_already_set();
    }
}
