// The binding library as every source of the module uses it, with the module's own conversions:
// enumeration values cross as copies, the 27 map and vector types that cross into Python as
// containers of their own (instead of being converted to dict or list copies) are opaque, and
// integer elements convert strictly. Every header of the module that uses the binding library
// includes this one, so these conversions hold in every source whatever the order of its
// includes: each of these types is the same opaque class wherever it is taken or returned, an
// operation that fills one fills the caller's object, and a container field of a record reads as
// a view.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "StreamKinds.h"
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

namespace pybind11::detail
{
    // Enumeration values cross into Python as copies: a value read from a record's field, a
    // container's element or a map's key is an object of its own, never a view into the native
    // memory, which a later change of the record or container could free or overwrite.
    template <typename T>
    class type_caster<T, std::enable_if_t<std::is_enum_v<T>>> : public type_caster_base<T>
    {
    public:
        static handle cast(const T& src, return_value_policy, handle parent)
        {
            return type_caster_base<T>::cast(src, return_value_policy::copy, parent);
        }
        static handle cast(T&& src, return_value_policy, handle parent)
        {
            return type_caster_base<T>::cast(std::move(src), return_value_policy::move, parent);
        }
        static handle cast(const T* src, return_value_policy policy, handle parent)
        {
            if (src == nullptr)
                return none().release();
            return cast(*src, policy, parent);
        }
    };
}

// The stream and frame classes convert through the library's class record looked up once: the
// library's own conversion looks the record up by the C++ type for every `self`, every argument
// and every result, and each lookup first misses in the module's table of local classes (the
// containers) before it finds the class in the shared one. A class's record lives as long as
// its Python class, so the pointer stays valid for the life of the module.
//
// Like the opaque declarations below, this conversion must be the one every source sees before
// it converts any of these classes (one definition per type in the whole module): this header is
// included by every header of the module that uses the binding library, ahead of any use.
//
// It relies on the binding library's internals of the 2.13 series (type_caster_generic, the
// class record and polymorphic_type_hook), which the module is pinned to.
namespace ZelPy
{
    namespace py = pybind11;

    // The binding library's record of the Python class registered for T (exactly T), looked up
    // until the class is registered and then kept; null before that. Under the interpreter lock.
    template <class T>
    py::detail::type_info* ClassRecord()
    {
        static py::detail::type_info* record = nullptr;
        if (record == nullptr)
            record = py::detail::get_type_info(typeid(T));
        return record;
    }

    // The same, for a class that must be registered by now: the library's error otherwise.
    template <class T>
    const py::detail::type_info* RegisteredClass()
    {
        if (const py::detail::type_info* record = ClassRecord<T>())
            return record;
        return py::detail::get_type_info(typeid(T), true);
    }

    // Whether T is one of the stream or frame classes (the rows of StreamKinds.h).
    template <class T>
    inline constexpr bool kCachedRecord = false;
#define ZEL_CACHED_RECORD(Class, ...)                                                                      \
    template <>                                                                                            \
    inline constexpr bool kCachedRecord<Class> = true;
    ZEL_STREAM_KINDS(ZEL_CACHED_RECORD)
    ZEL_FRAME_KINDS(ZEL_CACHED_RECORD)
#undef ZEL_CACHED_RECORD
}

namespace pybind11::detail
{
    // The library's conversion of a registered class (type_caster_base), with the class record
    // kept instead of looked up: the same loading, the same policies, copy and move
    // constructors. A result whose dynamic type is another class goes the library's own way,
    // which finds the record of that class.
    template <typename T>
    class type_caster<T, enable_if_t<ZelPy::kCachedRecord<T>>> : public type_caster_generic
    {
        using Library = type_caster_base<T>;

        // The library's copy and move constructors of T (null where T has none).
        struct Constructors : Library
        {
            static auto Copy(const T* src) { return Library::make_copy_constructor(src); }
            static auto Move(const T* src) { return Library::make_move_constructor(src); }
        };

    public:
        static constexpr auto name = Library::name;

        type_caster() : type_caster_generic(ZelPy::ClassRecord<T>()) { cpptype = &typeid(T); }

        static handle cast(const T& src, return_value_policy policy, handle parent)
        {
            if (policy == return_value_policy::automatic || policy == return_value_policy::automatic_reference)
                policy = return_value_policy::copy;
            return cast(std::addressof(src), policy, parent);
        }

        static handle cast(T&& src, return_value_policy, handle parent)
        {
            return cast(std::addressof(src), return_value_policy::move, parent);
        }

        static handle cast(const T* src, return_value_policy policy, handle parent)
        {
            const std::type_info* dynamicType = nullptr;
            polymorphic_type_hook<T>::get(src, dynamicType);
            const type_info* record = ZelPy::ClassRecord<T>();
            if ((dynamicType != nullptr && !same_type(typeid(T), *dynamicType)) || record == nullptr)
                return Library::cast(src, policy, parent);
            return type_caster_generic::cast(src, policy, parent, record, Constructors::Copy(src),
                                             Constructors::Move(src));
        }

        template <typename U>
        using cast_op_type = detail::cast_op_type<U>;

        operator T*() { return static_cast<T*>(value); }
        operator T&()
        {
            if (!value)
                throw reference_cast_error();
            return *static_cast<T*>(value);
        }
    };
}

PYBIND11_MAKE_OPAQUE(ZelPy::MapUintPoint)
PYBIND11_MAKE_OPAQUE(ZelPy::MapEntitiesIDVersion)
PYBIND11_MAKE_OPAQUE(ZelPy::MapImuTypePoint3D)
PYBIND11_MAKE_OPAQUE(ZelPy::MapUintString)
PYBIND11_MAKE_OPAQUE(ZelPy::MapUintChannelControl)
PYBIND11_MAKE_OPAQUE(ZelPy::MapImuTypePairFloatFloat)
PYBIND11_MAKE_OPAQUE(ZelPy::MapUintHwChannel)
PYBIND11_MAKE_OPAQUE(ZelPy::MapUintSensorParams)
PYBIND11_MAKE_OPAQUE(ZelPy::MapStringInjectorParams)
PYBIND11_MAKE_OPAQUE(ZelPy::MapIntCalibrationOneSensor)
PYBIND11_MAKE_OPAQUE(ZelPy::VectorROIParams)
PYBIND11_MAKE_OPAQUE(ZelPy::VectorFeaturesTrackingParsedData)
PYBIND11_MAKE_OPAQUE(ZelPy::VectorFeaturesTrackingProcessedData)
PYBIND11_MAKE_OPAQUE(ZelPy::VectorRecognizedFaces)
PYBIND11_MAKE_OPAQUE(ZelPy::VectorDetectedObject)
PYBIND11_MAKE_OPAQUE(ZelPy::VectorString)
PYBIND11_MAKE_OPAQUE(ZelPy::VectorUint)
PYBIND11_MAKE_OPAQUE(ZelPy::VectorHistogramROI)
PYBIND11_MAKE_OPAQUE(ZelPy::Vector3Dim8bit)
PYBIND11_MAKE_OPAQUE(ZelPy::Vector3Dim16bit)
PYBIND11_MAKE_OPAQUE(ZelPy::Vector3Dim32bit)
PYBIND11_MAKE_OPAQUE(ZelPy::VectorPCL3DShort)
PYBIND11_MAKE_OPAQUE(ZelPy::VectorPCL3DFloat)
PYBIND11_MAKE_OPAQUE(ZelPy::VectorPCL3DFloatRGB)
PYBIND11_MAKE_OPAQUE(ZelPy::VectorDouble)
PYBIND11_MAKE_OPAQUE(ZelPy::VectorChar)
PYBIND11_MAKE_OPAQUE(ZelPy::VectorImageFormat)

// Integer elements. "VectorUint", "VectorChar" and the rows of the three "Vector3Dim" containers
// hold integers of a fixed range; an element arrives from Python as an int or as an object that is
// an integer by its __index__ (NumPy's integer scalars), and as nothing else: a float of any kind
// is refused however integral its value, as is a number out of range, with TypeError whichever
// container and whichever operation takes it.
namespace ZelPy
{
    namespace py = pybind11;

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

    // The value of `src` when it is a Python int or an object with __index__; false otherwise.
    bool IntegerValue(py::handle src, long long& value);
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
        using Limits = std::numeric_limits<T>;
        long long number = 0;
        if (!IntegerValue(src, number) || number < static_cast<long long>(Limits::min()) ||
            number > static_cast<long long>(Limits::max()))
            return ShortRepr(src) + " is not " + IntegerRangeText<T>();
        value = static_cast<T>(number);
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
        if constexpr (std::is_base_of_v<py::detail::type_caster_generic, py::detail::make_caster<T>>)
        {
            const py::handle type = py::type::of<T>();
            return "a " + py::str(type.attr("__module__")).cast<std::string>() + "." +
                   py::str(type.attr("__qualname__")).cast<std::string>();
        }
        else
            return std::string("a ") + py::detail::make_caster<T>::name.text;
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

namespace pybind11::detail
{
    template <typename T>
    class type_caster<ZelPy::ElementArgument<T>>
    {
    public:
        PYBIND11_TYPE_CASTER(ZelPy::ElementArgument<T>, make_caster<T>::name);

        bool load(handle src, bool)
        {
            if (!src)
                return false;
            value.source = reinterpret_borrow<object>(src);
            return true;
        }

        static handle cast(const ZelPy::ElementArgument<T>& src, return_value_policy, handle)
        {
            return src.source.inc_ref();
        }
    };

    // A plane converts to and from a nested list of ints. The rows of a 32-bit plane are
    // std::vector<unsigned int>, which is the opaque "VectorUint" everywhere else; here they stay
    // plain lists like the rows of the 8- and 16-bit planes.
    template <typename T>
    class PlaneCaster
    {
        using Plane = ZelPy::Plane<T>;

    public:
        PYBIND11_TYPE_CASTER(Plane, const_name("list[list[int]]"));

        bool load(handle src, bool) { return ZelPy::ConvertElement(src, value).empty(); }

        static handle cast(const Plane& src, return_value_policy, handle)
        {
            list plane(src.size());
            for (size_t r = 0; r < src.size(); ++r)
            {
                list row(src[r].size());
                for (size_t c = 0; c < src[r].size(); ++c)
                    PyList_SET_ITEM(row.ptr(), static_cast<ssize_t>(c), pybind11::int_(src[r][c]).release().ptr());
                PyList_SET_ITEM(plane.ptr(), static_cast<ssize_t>(r), row.release().ptr());
            }
            return plane.release();
        }
    };

    template <>
    class type_caster<ZelPy::Plane<unsigned char>> : public PlaneCaster<unsigned char>
    {
    };
    template <>
    class type_caster<ZelPy::Plane<unsigned short>> : public PlaneCaster<unsigned short>
    {
    };
    template <>
    class type_caster<ZelPy::Plane<unsigned int>> : public PlaneCaster<unsigned int>
    {
    };
}
