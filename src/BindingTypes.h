// The module's types that cross into Python in a way of their own: the map and vector types
// that cross as containers of their own (instead of being converted to dict or list copies), and
// the integers, which convert strictly. Their conversions are declared in
// BindingInternals.h, which every source of the module reads first: each of these types is the
// same opaque class wherever it is taken or returned, an operation that fills one fills the
// caller's object, and a container field of a record reads as a view.
#pragma once

#ifndef ZEL_BINDING_INTERNALS_FIRST
#error "BindingTypes.h is read after BindingInternals.h, which declares these types' conversions: include BindingInternals.h first in every source of the module that uses the binding library."
#endif

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ValueRecordsPy.h"
#include "ZelRecords.h"

// Element types defined with their stream kinds and with the calibration records.
class CFeaturesTrackingParsedDataPy;
class CFeaturesTrackingProcessedDataPy;
class CRecognizedFacePy;
class CDetectedObjectPy;
class CHistogramROIPy;
class CCalibrationOneSensorDataPy;

namespace ZelPy
{
    using MapUintPoint = std::map<unsigned int, CPoint2DPy>;
    using MapEntitiesIDVersion = std::map<ZelDev::CEntityVersion::EEntitiesID, ZelDev::CEntityVersion>;
    using MapImuTypePoint3D = std::map<ZelDev::EImuType, CPoint3DFloatPy>;
    using MapUintString = std::map<unsigned int, std::string>;
    using MapUintChannelControl = std::map<unsigned int, ZelDev::CChannelControlParams>;
    using MapImuTypePairFloatFloat = std::map<ZelDev::EImuType, std::pair<float, float>>;
    using MapUintHwChannel = std::map<unsigned int, ZelDev::CHwChannel>;
    using MapUintSensorParams = std::map<unsigned int, ZelDev::CSensorParams>;
    using MapStringInjectorParams = std::map<std::string, ZelDev::CInjectorParams>;
    // Keyed by unsigned numbers despite its Python name.
    using MapIntCalibrationOneSensor = std::map<unsigned int, CCalibrationOneSensorDataPy>;

    using VectorROIParams = std::vector<CROIParamsPy>;
    using VectorFeaturesTrackingParsedData = std::vector<CFeaturesTrackingParsedDataPy>;
    using VectorFeaturesTrackingProcessedData = std::vector<CFeaturesTrackingProcessedDataPy>;
    using VectorRecognizedFaces = std::vector<CRecognizedFacePy>;
    using VectorDetectedObject = std::vector<CDetectedObjectPy>;
    using VectorString = std::vector<std::string>;
    using VectorUint = std::vector<unsigned int>;
    using VectorHistogramROI = std::vector<CHistogramROIPy>;
    using Vector3Dim8bit = std::vector<std::vector<std::vector<unsigned char>>>;
    using Vector3Dim16bit = std::vector<std::vector<std::vector<unsigned short>>>;
    using Vector3Dim32bit = std::vector<std::vector<std::vector<unsigned int>>>;
    using VectorPCL3DShort = std::vector<CPoint3DShortPy>;
    using VectorPCL3DFloat = std::vector<CPoint3DFloatPy>;
    using VectorPCL3DFloatRGB = std::vector<C3DRGBPy>;
    using VectorDouble = std::vector<double>;
    using VectorChar = std::vector<signed char>;
    using VectorImageFormat = std::vector<ZelDev::EImageFormat>;
}

// Integers. Every integer the module takes from Python (a parameter, a property, a field of a
// record's constructor, a map's key, an element of "VectorUint", "VectorChar" or of a row of the
// three "Vector3Dim" containers) arrives as an int or as an object that is an integer by its
// __index__ (NumPy's integer scalars), and as nothing else: a float of any kind is refused however
// integral its value, as is a number out of the C++ type's range, with TypeError.
namespace ZelPy
{
    namespace py = pybind11;

    // The value of `src` as a T when `src` is an int or an object with __index__ and the value is
    // in T's range; false otherwise, leaving `value` as it was and no Python error set. Floats
    // have no __index__, Python's and NumPy's alike, so none converts, whatever its value. Every
    // integer argument runs this (the conversions in BindingInternals.h), so an int takes the
    // shortest way.
    template <typename T>
    bool IntegerFrom(py::handle src, T& value)
    {
        static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
        using Limits = std::numeric_limits<T>;
        PyObject* number = src.ptr();
        py::object index;
        if (!PyLong_Check(number))
        {
            if (!PyIndex_Check(number))
                return false;
            index = py::reinterpret_steal<py::object>(PyNumber_Index(number));
            if (!index)
            {
                PyErr_Clear();
                return false;
            }
            number = index.ptr();
        }
        if constexpr (std::is_signed_v<T>)
        {
            int overflow = 0;
            const long long whole = PyLong_AsLongLongAndOverflow(number, &overflow);
            if (overflow != 0 || whole < Limits::min() || whole > Limits::max())
                return false;
            value = static_cast<T>(whole);
        }
        else
        {
            // A negative number raises OverflowError here.
            const unsigned long long whole = PyLong_AsUnsignedLongLong(number);
            if (whole == static_cast<unsigned long long>(-1) && PyErr_Occurred())
            {
                PyErr_Clear();
                return false;
            }
            if (whole > Limits::max())
                return false;
            value = static_cast<T>(whole);
        }
        return true;
    }

    // The element of the three "Vector3Dim" containers: rows of values.
    template <typename T>
    using Plane = std::vector<std::vector<T>>;

    template <typename T>
    inline constexpr bool kIsIntegerElement = std::is_integral_v<T> && !std::is_same_v<T, bool>;

    template <typename T>
    struct IsPlaneOfIntegers : std::false_type
    {
    };
    template <typename T>
    struct IsPlaneOfIntegers<Plane<T>> : std::bool_constant<kIsIntegerElement<T>>
    {
    };

    // Whether the elements of a container of T convert as integers (or planes of them).
    template <typename T>
    inline constexpr bool kHasIntegerElements = kIsIntegerElement<T> || IsPlaneOfIntegers<T>::value;

    // A new list of the items of `src` when it is a sequence other than text or bytes; a null
    // object otherwise. The list is the caller's alone, so no Python code run meanwhile can free
    // an item of it. An error other than TypeError raised while listing reaches the caller.
    py::object ItemsOf(py::handle src);
    // The ASCII form of `src` for a message, shortened.
    std::string ShortRepr(py::handle src);

    template <typename T>
    std::string IntegerRangeText()
    {
        using Limits = std::numeric_limits<T>;
        return "an integer from " + std::to_string(+Limits::min()) + " to " + std::to_string(+Limits::max());
    }

    // Each sets `value` from `src` and returns an empty text, or returns what keeps `src` from
    // converting and leaves `value` as it was.
    template <typename T, std::enable_if_t<kIsIntegerElement<T>, int> = 0>
    std::string ConvertElement(py::handle src, T& value)
    {
        if (!IntegerFrom(src, value))
            return ShortRepr(src) + " is not " + IntegerRangeText<T>();
        return {};
    }

    template <typename T, std::enable_if_t<kIsIntegerElement<T>, int> = 0>
    std::string ConvertElement(py::handle src, Plane<T>& value)
    {
        const py::object rows = ItemsOf(src);
        if (!rows)
            return ShortRepr(src) + " is not a plane: a sequence of rows, each a sequence of " + IntegerRangeText<T>();
        Plane<T> plane(static_cast<std::size_t>(PyList_GET_SIZE(rows.ptr())));
        for (std::size_t r = 0; r < plane.size(); ++r)
        {
            const py::handle row = PyList_GET_ITEM(rows.ptr(), static_cast<Py_ssize_t>(r));
            const py::object items = ItemsOf(row);
            if (!items)
                return "row " + std::to_string(r) + " of the plane, " + ShortRepr(row) + ", is not a sequence of " +
                       IntegerRangeText<T>();
            plane[r].resize(static_cast<std::size_t>(PyList_GET_SIZE(items.ptr())));
            for (std::size_t c = 0; c < plane[r].size(); ++c)
            {
                std::string fault = ConvertElement(PyList_GET_ITEM(items.ptr(), static_cast<Py_ssize_t>(c)), plane[r][c]);
                if (!fault.empty())
                    return "row " + std::to_string(r) + ", item " + std::to_string(c) + " of the plane: " + fault;
            }
        }
        value = std::move(plane);
        return {};
    }

    // "a " and the Python name of the type T, for a message.
    template <typename T>
    std::string ElementTypeText()
    {
        if constexpr (Internals::ConvertsAsClass<T>())
        {
            const py::handle type = py::type::of<T>();
            return "a " + py::str(type.attr("__module__")).cast<std::string>() + "." +
                   py::str(type.attr("__qualname__")).cast<std::string>();
        }
        else
            return std::string("a ") + Internals::SignatureName<T>();
    }

    // The element `src` of the container `container` (its `index`th, when it came from an
    // iterable), or TypeError. Integer elements convert as above; any other element the way the
    // binding library converts an argument of its type.
    template <typename T>
    T ElementFrom(py::handle src, const std::string& container, std::ptrdiff_t index = -1)
    {
        std::string fault;
        if constexpr (kHasIntegerElements<T>)
        {
            T value{};
            fault = ConvertElement(src, value);
            if (fault.empty())
                return value;
        }
        else
        {
            // None loads as no object of a class, which the library then refuses with
            // reference_cast_error (no cast_error).
            try
            {
                return src.cast<T>();
            }
            catch (const py::cast_error&)
            {
            }
            catch (const py::reference_cast_error&)
            {
            }
            fault = ShortRepr(src) + " is not " + ElementTypeText<T>();
        }
        throw py::type_error(container + (index < 0 ? "" : " element " + std::to_string(index)) + ": " + fault);
    }

    // Every element of `items`, converted before anything changes.
    template <typename Vector>
    Vector ElementsFrom(const py::iterable& items, const std::string& container)
    {
        Vector elements;
        elements.reserve(py::len_hint(items));
        for (const py::handle item : items)
            elements.push_back(
                ElementFrom<typename Vector::value_type>(item, container, static_cast<std::ptrdiff_t>(elements.size())));
        return elements;
    }

    // An element argument as Python passed it, converted by the operation through ElementFrom so
    // that every refusal is the same TypeError; Python's signatures show the element's type.
    template <typename T>
    struct ElementArgument
    {
        py::object source;
    };
}
