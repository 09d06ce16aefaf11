// The 27 map and vector types that cross into Python as containers of their own instead of
// being converted to dict or list copies. Every binding source includes this header, so that
// each of these types is the same opaque class wherever it is taken or returned: an operation
// that fills one fills the caller's object, and a container field of a record reads as a view.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl_bind.h>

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

    // The element `src` of the container `container` (its `index`th, when it came from an
    // iterable), or TypeError.
    template <typename T>
    T ElementFrom(py::handle src, const std::string& container, std::ptrdiff_t index = -1)
    {
        T value{};
        const std::string fault = ConvertElement(src, value);
        if (!fault.empty())
            throw py::type_error(container + (index < 0 ? "" : " element " + std::to_string(index)) + ": " + fault);
        return value;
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

// Binding of the containers. Indexing and iteration hand out an element of class type as a view
// into the container (a Python object registered at the element's address). A change of the
// container's structure that would free or move such an element's memory is refused while a
// view of it is alive, the way Python refuses to resize a bytearray while its buffer is
// exported; the container then stays as it was. Assigning to an existing index or key works in
// place and stays allowed. Elements that reach Python as values (numbers, text, enumerations,
// nested lists) have no views and keep the plain bindings.
namespace ZelPy
{
    namespace py = pybind11;

    // Whether indexing hands out T as a view rather than as a converted value.
    template <typename T>
    inline constexpr bool kElementsAreViews =
        std::is_base_of_v<py::detail::type_caster_generic, py::detail::make_caster<T>> && !std::is_enum_v<T>;

    // Whether a live Python object views memory of the `count` elements of `stride` bytes that
    // start at `first`.
    bool AnyViewInto(const void* first, std::size_t count, std::size_t stride);
    bool IsViewed(const void* element);

    // Raises BufferError: "<container> cannot <refusal>; release those views first".
    [[noreturn]] void RefuseWhileViewed(const std::string& container, const char* refusal);

    namespace ContainerGuards
    {
        // Refuses growing by `added` elements when that would reallocate under a view.
        template <typename Vector>
        void BeforeGrowing(const Vector& v, std::size_t added, const std::string& name)
        {
            if (v.size() + added > v.capacity() && AnyViewInto(v.data(), v.size(), sizeof(typename Vector::value_type)))
                RefuseWhileViewed(name, "grow while a view of one of its elements is alive (growing moves them)");
        }

        // Refuses removing elements from index `first` on when a view of one of them, or of an
        // element that would move down into their place, is alive. Elements that reach Python
        // as values have no views.
        template <typename Vector>
        void BeforeRemovingFrom(const Vector& v, std::size_t first, const std::string& name)
        {
            if constexpr (kElementsAreViews<typename Vector::value_type>)
                if (first < v.size() && AnyViewInto(v.data() + first, v.size() - first, sizeof(typename Vector::value_type)))
                    RefuseWhileViewed(name, "remove elements while a view of a removed or later element is alive");
        }

        // A Python index into `size` elements; `size` itself is valid where `endAllowed`.
        template <typename Diff>
        std::size_t Index(Diff i, std::size_t size, bool endAllowed)
        {
            if (i < 0)
                i += static_cast<Diff>(size);
            if (i < 0 || static_cast<std::size_t>(i) > size || (!endAllowed && static_cast<std::size_t>(i) == size))
                throw py::index_error();
            return static_cast<std::size_t>(i);
        }

        // Removes and returns the element at `index`.
        template <typename Vector>
        typename Vector::value_type TakeOut(Vector& v, std::size_t index, const std::string& name)
        {
            BeforeRemovingFrom(v, index, name);
            typename Vector::value_type element = std::move(v[index]);
            v.erase(v.begin() + static_cast<typename Vector::difference_type>(index));
            return element;
        }

        // Replaces the vector binding's deletion by index and by slice (which, with a negative
        // step, removes other elements than the slice selects).
        template <typename Vector, typename Class>
        void DefDeletion(Class& cls, const std::string& name)
        {
            using Diff = typename Vector::difference_type;
            py::delattr(cls, "__delitem__");
            cls.def(
                "__delitem__", [name](Vector& v, Diff i) { TakeOut(v, Index(i, v.size(), false), name); },
                "Delete the list elements at index ``i``");
            cls.def(
                "__delitem__",
                [name](Vector& v, const py::slice& slice) {
                    py::ssize_t start = 0, stop = 0, step = 0, length = 0;
                    if (!slice.compute(static_cast<py::ssize_t>(v.size()), &start, &stop, &step, &length))
                        throw py::error_already_set();
                    if (length == 0)
                        return;
                    const auto slicelength = static_cast<std::size_t>(length);
                    const std::size_t stride = static_cast<std::size_t>(step < 0 ? -step : step);
                    const std::size_t first = static_cast<std::size_t>(step > 0 ? start : start + (length - 1) * step);
                    BeforeRemovingFrom(v, first, name);
                    // Close the gaps in one pass: the removed indices are first, first + stride, ...
                    std::size_t removed = 0, kept = first;
                    for (std::size_t i = first; i < v.size(); ++i)
                    {
                        if (removed < slicelength && i == first + removed * stride)
                            ++removed;
                        else
                            v[kept++] = std::move(v[i]);
                    }
                    v.erase(v.begin() + static_cast<Diff>(kept), v.end());
                },
                "Delete list elements using a slice object");
        }

        // Replaces the vector binding's other operations that can reallocate or remove elements.
        template <typename Vector, typename Class>
        void GuardVector(Class& cls, const std::string& name)
        {
            using T = typename Vector::value_type;
            using Diff = typename Vector::difference_type;
            constexpr bool comparable = py::detail::is_comparable<Vector>::value;

            for (const char* method : {"append", "extend", "insert", "pop", "clear"})
                py::delattr(cls, method);
            if constexpr (comparable)
                py::delattr(cls, "remove");

            auto append = [name](Vector& v, Vector&& added) {
                BeforeGrowing(v, added.size(), name);
                v.insert(v.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
            };
            auto erase = [name](Vector& v, std::size_t index) { return TakeOut(v, index, name); };

            cls.def(
                "append",
                [name](Vector& v, const T& x) {
                    BeforeGrowing(v, 1, name);
                    v.push_back(x);
                },
                py::arg("x"), "Add an item to the end of the list");
            // A copy first: the source may be this vector itself.
            cls.def(
                "extend", [append](Vector& v, const Vector& src) { append(v, Vector(src)); }, py::arg("L"),
                "Extend the list by appending all the items in the given list");
            // Every item converts before the vector changes.
            cls.def(
                "extend",
                [append](Vector& v, const py::iterable& it) {
                    Vector added;
                    added.reserve(py::len_hint(it));
                    for (py::handle item : it)
                        added.push_back(item.cast<T>());
                    append(v, std::move(added));
                },
                py::arg("L"), "Extend the list by appending all the items in the given list");
            cls.def(
                "insert",
                [name](Vector& v, Diff i, const T& x) {
                    const std::size_t index = Index(i, v.size(), true);
                    BeforeGrowing(v, 1, name);
                    v.insert(v.begin() + static_cast<Diff>(index), x);
                },
                py::arg("i"), py::arg("x"), "Insert an item at a given position.");
            cls.def(
                "pop",
                [erase](Vector& v) {
                    if (v.empty())
                        throw py::index_error();
                    return erase(v, v.size() - 1);
                },
                "Remove and return the last item");
            cls.def(
                "pop", [erase](Vector& v, Diff i) { return erase(v, Index(i, v.size(), false)); }, py::arg("i"),
                "Remove and return the item at index ``i``");
            cls.def(
                "clear",
                [name](Vector& v) {
                    BeforeRemovingFrom(v, 0, name);
                    v.clear();
                },
                "Clear the contents");
            if constexpr (comparable)
                cls.def(
                    "remove",
                    [erase](Vector& v, const T& x) {
                        const auto found = std::find(v.begin(), v.end(), x);
                        if (found == v.end())
                            throw py::value_error();
                        erase(v, static_cast<std::size_t>(found - v.begin()));
                    },
                    py::arg("x"), "Remove the first item from the list whose value is x.");
        }

        // Refuses erasing the entry `it` of a map while its key or value is viewed.
        template <typename Map>
        void BeforeErasing(typename Map::iterator it, const std::string& name)
        {
            if ((kElementsAreViews<typename Map::mapped_type> && IsViewed(&it->second)) ||
                (kElementsAreViews<typename Map::key_type> && IsViewed(&it->first)))
                RefuseWhileViewed(name, "remove an entry while a view of it is alive");
        }

        // Replaces the map binding's operations that erase entries.
        template <typename Map, typename Class>
        void GuardMap(Class& cls, const std::string& name)
        {
            using Key = typename Map::key_type;
            // Assigning to an existing key must not erase the entry under a view of its value.
            static_assert(std::is_copy_assignable_v<typename Map::mapped_type>,
                          "map values of class type are assigned in place");

            py::delattr(cls, "__delitem__");
            cls.def("__delitem__", [name](Map& m, const Key& k) {
                const auto it = m.find(k);
                if (it == m.end())
                {
                    // KeyError(key), as a dict raises it.
                    py::set_error(PyExc_KeyError, py::cast(k));
                    throw py::error_already_set();
                }
                BeforeErasing<Map>(it, name);
                m.erase(it);
            });
        }
    }

    // Replaces the vector binding's operations that take an element, so that each converts it
    // through ElementFrom: construction and "extend" from an iterable, "append", "insert",
    // assignment to an index, "count", "remove" and the membership test. An element converts
    // before the vector is read or changed.
    template <typename Vector, typename Class>
    void TakeIntegerElements(Class& cls, const std::string& name)
    {
        using T = typename Vector::value_type;
        using Diff = typename Vector::difference_type;
        using Element = ElementArgument<T>;
        static_assert(kHasIntegerElements<T> && py::detail::is_comparable<Vector>::value);

        for (const char* method : {"__init__", "append", "extend", "insert", "__setitem__", "count", "remove", "__contains__"})
            py::delattr(cls, method);

        const auto from = [name](const Element& x) { return ElementFrom<T>(x.source, name); };
        const auto extend = [](Vector& v, Vector&& added) {
            v.insert(v.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
        };

        cls.def(py::init<>());
        cls.def(py::init<const Vector&>(), "Copy constructor");
        cls.def(py::init([name](const py::iterable& items) { return ElementsFrom<Vector>(items, name); }));
        cls.def(
            "count", [from](const Vector& v, const Element& x) { return std::count(v.begin(), v.end(), from(x)); },
            py::arg("x"), "Return the number of times ``x`` appears in the list");
        cls.def(
            "remove",
            [from](Vector& v, const Element& x) {
                const auto found = std::find(v.begin(), v.end(), from(x));
                if (found == v.end())
                    throw py::value_error();
                v.erase(found);
            },
            py::arg("x"), "Remove the first item from the list whose value is x. It is an error if there is no such item.");
        cls.def(
            "__contains__",
            [from](const Vector& v, const Element& x) { return std::find(v.begin(), v.end(), from(x)) != v.end(); },
            py::arg("x"), "Return true the container contains ``x``");
        cls.def(
            "append", [from](Vector& v, const Element& x) { v.push_back(from(x)); }, py::arg("x"),
            "Add an item to the end of the list");
        // A copy first: the source may be this vector itself.
        cls.def(
            "extend", [extend](Vector& v, const Vector& src) { extend(v, Vector(src)); }, py::arg("L"),
            "Extend the list by appending all the items in the given list");
        cls.def(
            "extend",
            [extend, name](Vector& v, const py::iterable& items) { extend(v, ElementsFrom<Vector>(items, name)); },
            py::arg("L"), "Extend the list by appending all the items in the given list");
        cls.def(
            "insert",
            [from](Vector& v, Diff i, const Element& x) {
                T element = from(x);
                v.insert(v.begin() + static_cast<Diff>(ContainerGuards::Index(i, v.size(), true)), std::move(element));
            },
            py::arg("i"), py::arg("x"), "Insert an item at a given position.");
        cls.def("__setitem__", [from](Vector& v, Diff i, const Element& x) {
            T element = from(x);
            v[ContainerGuards::Index(i, v.size(), false)] = std::move(element);
        });
        // A copy first: the source may be this vector itself.
        cls.def(
            "__setitem__",
            [](Vector& v, const py::slice& slice, const Vector& value) {
                py::ssize_t start = 0, stop = 0, step = 0, length = 0;
                if (!slice.compute(static_cast<py::ssize_t>(v.size()), &start, &stop, &step, &length))
                    throw py::error_already_set();
                if (static_cast<std::size_t>(length) != value.size())
                    throw std::runtime_error("Left and right hand size of slice assignment have different sizes!");
                const Vector assigned(value);
                for (py::ssize_t i = 0; i < length; ++i)
                    v[static_cast<std::size_t>(start + i * step)] = assigned[static_cast<std::size_t>(i)];
            },
            "Assign list elements using a slice object");
    }

    // A container class as the library's container bindings make it (module-local, as they make it
    // when the element types are not registered yet), without members.
    template <typename Container>
    using ContainerClass = py::class_<Container, std::unique_ptr<Container>>;

    template <typename Container>
    void DeclareContainer(py::module_& m, const char* name)
    {
        ContainerClass<Container>(m, name, py::module_local(true));
    }

    // The library's vector binding on the class registered for Vector, guarded where the
    // elements are views, with integer elements converted strictly and deletion of slices mended.
    template <typename Vector>
    ContainerClass<Vector> DefineVector(const char* name)
    {
        using Class = ContainerClass<Vector>;
        Class cls(py::type::of<Vector>());
        cls.def(py::init<>());
        py::detail::vector_if_copy_constructible<Vector, Class>(cls);
        py::detail::vector_if_equal_operator<Vector, Class>(cls);
        py::detail::vector_if_insertion_operator<Vector, Class>(cls, std::string(name));
        py::detail::vector_modifiers<Vector, Class>(cls);
        py::detail::vector_accessor<Vector, Class>(cls);
        cls.def(
            "__bool__", [](const Vector& v) -> bool { return !v.empty(); }, "Check whether the list is nonempty");
        cls.def("__len__", [](const Vector& v) { return v.size(); });

        if constexpr (kElementsAreViews<typename Vector::value_type>)
            ContainerGuards::GuardVector<Vector>(cls, name);
        ContainerGuards::DefDeletion<Vector>(cls, name);
        if constexpr (kHasIntegerElements<typename Vector::value_type>)
            TakeIntegerElements<Vector>(cls, name);
        return cls;
    }

    // A method `name` of a map class returning a view of the map that keeps it alive.
    template <typename Map, typename View, template <typename> class Impl, typename Class>
    void DefMapView(Class& cls, const char* name)
    {
        cls.def(
            name, [](Map& m) { return std::unique_ptr<View>(new Impl<Map>(m)); }, py::keep_alive<0, 1>());
    }

    // The library's map binding on the class registered for Map, guarded where the keys or values
    // are views. The classes of its key, value and item views are registered with the containers
    // (DeclareMapViews).
    template <typename Map>
    ContainerClass<Map> DefineMap(const char* name)
    {
        using Class = ContainerClass<Map>;
        using Key = typename Map::key_type;
        using Mapped = typename Map::mapped_type;
        Class cls(py::type::of<Map>());
        cls.def(py::init<>());
        py::detail::map_if_insertion_operator<Map, Class>(cls, std::string(name));
        cls.def(
            "__bool__", [](const Map& m) -> bool { return !m.empty(); }, "Check whether the map is nonempty");
        cls.def(
            "__iter__", [](Map& m) { return py::make_key_iterator(m.begin(), m.end()); }, py::keep_alive<0, 1>());
        DefMapView<Map, py::detail::keys_view, py::detail::KeysViewImpl>(cls, "keys");
        DefMapView<Map, py::detail::values_view, py::detail::ValuesViewImpl>(cls, "values");
        DefMapView<Map, py::detail::items_view, py::detail::ItemsViewImpl>(cls, "items");
        cls.def(
            "__getitem__",
            [](Map& m, const Key& k) -> Mapped& {
                auto it = m.find(k);
                if (it == m.end())
                    throw py::key_error();
                return it->second;
            },
            py::return_value_policy::reference_internal);
        cls.def("__contains__", [](Map& m, const Key& k) -> bool { return m.find(k) != m.end(); });
        cls.def("__contains__", [](Map&, const py::object&) -> bool { return false; });
        py::detail::map_assignment<Map, Class>(cls);
        cls.def("__delitem__", [](Map& m, const Key& k) {
            auto it = m.find(k);
            if (it == m.end())
                throw py::key_error();
            m.erase(it);
        });
        cls.def("__len__", [](const Map& m) { return m.size(); });

        if constexpr (kElementsAreViews<Key> || kElementsAreViews<Mapped>)
            ContainerGuards::GuardMap<Map>(cls, name);
        return cls;
    }

    // Registers the classes of the views that a map's keys(), values() and items() return,
    // hidden from the module like the library's own, and adds their members.
    void DeclareMapViews(py::module_& m);
    void DefineMapViews();
}

// The containers in their order of registration: ZEL_CONTAINER(Kind, Type, Name), Kind being Map
// or Vector. Some names end in ">".
#define ZEL_CONTAINERS(ZEL_CONTAINER)                                                                       \
    ZEL_CONTAINER(Map, MapUintPoint, "MapUintPoint")                                                        \
    ZEL_CONTAINER(Map, MapEntitiesIDVersion, "MapEntitiesIDVersion")                                        \
    ZEL_CONTAINER(Map, MapImuTypePoint3D, "MapImuTypePoint3D")                                              \
    ZEL_CONTAINER(Map, MapUintString, "MapUintString")                                                      \
    ZEL_CONTAINER(Map, MapUintChannelControl, "MapUintChannelControl")                                      \
    ZEL_CONTAINER(Map, MapImuTypePairFloatFloat, "MapImuTypePairFloatFloat")                                \
    ZEL_CONTAINER(Map, MapUintHwChannel, "MapUintHwChannel")                                                \
    ZEL_CONTAINER(Map, MapUintSensorParams, "MapUintSensorParams")                                          \
    ZEL_CONTAINER(Map, MapStringInjectorParams, "MapStringInjectorParams")                                  \
    ZEL_CONTAINER(Map, MapIntCalibrationOneSensor, "MapIntCalibrationOneSensor")                            \
    ZEL_CONTAINER(Vector, VectorROIParams, "VectorROIParams")                                               \
    ZEL_CONTAINER(Vector, VectorFeaturesTrackingParsedData, "VectorFeaturesTrackingParsedData")             \
    ZEL_CONTAINER(Vector, VectorFeaturesTrackingProcessedData, "VectorFeaturesTrackingProcessedData")       \
    ZEL_CONTAINER(Vector, VectorRecognizedFaces, "VectorRecognizedFaces")                                   \
    ZEL_CONTAINER(Vector, VectorDetectedObject, "VectorDetectedObject")                                     \
    ZEL_CONTAINER(Vector, VectorString, "VectorString")                                                     \
    ZEL_CONTAINER(Vector, VectorUint, "VectorUint")                                                         \
    ZEL_CONTAINER(Vector, VectorHistogramROI, "VectorHistogramROI")                                         \
    ZEL_CONTAINER(Vector, Vector3Dim8bit, "Vector3Dim8bit>")                                                \
    ZEL_CONTAINER(Vector, Vector3Dim16bit, "Vector3Dim16bit")                                               \
    ZEL_CONTAINER(Vector, Vector3Dim32bit, "Vector3Dim32bit")                                               \
    ZEL_CONTAINER(Vector, VectorPCL3DShort, "VectorPCL3DShort>")                                            \
    ZEL_CONTAINER(Vector, VectorPCL3DFloat, "VectorPCL3DFloat")                                             \
    ZEL_CONTAINER(Vector, VectorPCL3DFloatRGB, "VectorPCL3DFloatRGB")                                       \
    ZEL_CONTAINER(Vector, VectorDouble, "VectorDouble")                                                     \
    ZEL_CONTAINER(Vector, VectorChar, "VectorChar")                                                         \
    ZEL_CONTAINER(Vector, VectorImageFormat, "VectorImageFormat")
