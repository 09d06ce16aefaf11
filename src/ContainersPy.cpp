#include "BindingInternals.h"

#include "ContainersPy.h"

#include <set>
#include <sstream>
#include <string>

#include "CalibrationPy.h"
#include "CnnAppStreamPy.h"
#include "FeaturesTrackingStreamPy.h"
#include "HistogramStreamPy.h"
#include "Registration.h"

namespace ZelPy
{
    // Every live instance of a bound class is registered at the address of its C++ object: a
    // view of an element at the element's address, and a view of a field of an element keeps the
    // element's view alive.
    bool IsViewed(const void* element) { return Internals::IsRegisteredAt(element); }

    bool AnyViewInto(const void* first, std::size_t count, std::size_t stride)
    {
        return Internals::AnyRegisteredWithin(first, count, stride);
    }

    py::object ItemsOf(py::handle src)
    {
        if (!PySequence_Check(src.ptr()) || PyUnicode_Check(src.ptr()) || PyBytes_Check(src.ptr()))
            return py::object();
        PyObject* items = PySequence_List(src.ptr());
        if (items == nullptr)
        {
            // A sequence that cannot be iterated (a NumPy array of no dimension) is not one here.
            if (!PyErr_ExceptionMatches(PyExc_TypeError))
                throw py::error_already_set();
            PyErr_Clear();
        }
        return py::reinterpret_steal<py::object>(items);
    }

    std::string ShortRepr(py::handle src)
    {
        constexpr std::size_t kLongest = 60;
        const auto text = py::reinterpret_steal<py::object>(PyObject_ASCII(src.ptr()));
        const char* chars = text ? PyUnicode_AsUTF8(text.ptr()) : nullptr;
        if (chars == nullptr)
        {
            PyErr_Clear();
            return std::string("a ") + Py_TYPE(src.ptr())->tp_name + " object";
        }
        std::string ascii = chars;
        if (ascii.size() > kLongest)
            ascii = ascii.substr(0, kLongest - 3) + "...";
        return ascii;
    }

    void RefuseWhileViewed(const std::string& container, const char* refusal)
    {
        throw py::buffer_error(container + " cannot " + refusal + "; release those views first");
    }
}

namespace
{
    // Signed bytes read as numbers in the text form; the default would print them as characters.
    void DefineVectorCharText()
    {
        auto cls = ZelPy::ContainerClass<ZelPy::VectorChar>(py::type::of<ZelPy::VectorChar>());
        const std::string prefix = py::str(cls.attr("__name__"));
        cls.attr("__repr__") = py::cpp_function(
            [prefix](const ZelPy::VectorChar& v) {
                std::ostringstream text;
                text << prefix << '[';
                for (size_t i = 0; i < v.size(); ++i)
                    text << (i ? ", " : "") << static_cast<int>(v[i]);
                text << ']';
                return text.str();
            },
            py::name("__repr__"), py::is_method(cls));
    }
}

namespace ZelPy
{
    // The classes of the maps' keys(), values() and items() views and their members, registered
    // through the module's registration class (BindingInternals.h has how).
    void DeclareMapViews(py::module_& m) { Internals::DeclareMapViewClasses<Class>(m); }

    void DefineMapViews() { Internals::DefMapViewMembers<Class>(); }
}

void InitContainers(py::module_&)
{
    ZelPy::DefineMapViews();
#define ZEL_DEFINE_CONTAINER(Kind, Type, Name) ZelPy::Define##Kind<ZelPy::Type>(Name);
    ZEL_CONTAINERS(ZEL_DEFINE_CONTAINER)
#undef ZEL_DEFINE_CONTAINER
    DefineVectorCharText();
}
