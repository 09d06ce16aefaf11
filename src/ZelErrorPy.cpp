#include "BindingInternals.h"

#include "ZelErrorPy.h"

#include <pybind11/pybind11.h>

#include "Registration.h"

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
    ZelPy::Class<CZelErrorPy>::Of()
        .def(py::init<>())
        .def(py::init([](ZelDev::EErrorCodeExt code) { return CZelErrorPy(ZelDev::CZelError(static_cast<int>(code))); }))
        .def(py::init<ZelDev::EErrorCodeExt, std::string>())
        .def_property_readonly("code", &CZelErrorPy::GetCode)
        .def_property_readonly(
            "description", [](const CZelErrorPy& error) { return error.GetDescription(); }, "const char docstring");
}
