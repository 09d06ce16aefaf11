#include "BindingInternals.h"

#include "ZelErrorPy.h"

#include "Registration.h"
#include "TextPy.h"
#include "ZelException.h"

CZelErrorPy::CZelErrorPy() : ZelDev::CZelError(0) {}

CZelErrorPy::CZelErrorPy(ZelDev::CZelError error) : ZelDev::CZelError(error) {}

CZelErrorPy::CZelErrorPy(ZelDev::EErrorCodeExt code, std::string text)
    : ZelDev::CZelError(static_cast<int>(code), std::move(text))
{
}

// Moving copies: the SDK's error type has no move operations of its own.
CZelErrorPy::CZelErrorPy(const CZelErrorPy& other) : ZelDev::CZelError(other) {}
CZelErrorPy::CZelErrorPy(CZelErrorPy&& other) : ZelDev::CZelError(other) {}

CZelErrorPy::~CZelErrorPy() = default;

ZelDev::EErrorCodeExt CZelErrorPy::GetCode() const
{
    return static_cast<ZelDev::EErrorCodeExt>(static_cast<int>(*this));
}

std::string CZelErrorPy::GetDescription() const { return static_cast<std::string>(*this); }

void InitZelError(py::module_&)
{
    // The module's exception reaches Python as the library's own translation makes it, a
    // RuntimeError whose message is what() - save that the message is read as TextPy.h says: it
    // may carry an SDK text or a caller's file name that is not UTF-8, which the library's
    // translation would turn into a RuntimeError without any message. Local: it serves this
    // module's operations only.
    py::register_local_exception_translator([](std::exception_ptr raised) {
        try
        {
            if (raised)
                std::rethrow_exception(raised);
        }
        catch (const ZelDev::CException& e)
        {
            ZelPy::SetError(PyExc_RuntimeError, e.what());
        }
    });

    ZelPy::Class<CZelErrorPy>::Of()
        .def(py::init<>())
        .def(py::init([](ZelDev::EErrorCodeExt code) { return CZelErrorPy(ZelDev::CZelError(static_cast<int>(code))); }))
        .def(py::init<ZelDev::EErrorCodeExt, std::string>())
        .def_property_readonly("code", &CZelErrorPy::GetCode)
        .def_property_readonly(
            "description", [](const CZelErrorPy& error) { return error.GetDescription(); }, "const char docstring");
}
