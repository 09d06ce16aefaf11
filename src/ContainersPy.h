// The binding of the containers (BindingTypes.h): the library's map and vector bindings, on
// classes registered before any member, guarded where their elements are views.
#pragma once

#include "BindingInternals.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "BindingTypes.h"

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
        Internals::ConvertsAsClass<T>() && !std::is_enum_v<T>;

    // Whether a live Python object views memory of the `count` elements of `stride` bytes that
    // start at `first`.
    bool AnyViewInto(const void* first, std::size_t count, std::size_t stride);
    bool IsViewed(const void* element);

    // Raises BufferError: "<container> cannot <refusal>; release those views first".
    [[noreturn]] void RefuseWhileViewed(const std::string& container, const char* refusal);

    // The Python name of a container class, which its refusals give.
    template <typename Container>
    std::string ContainerName()
    {
        return py::str(py::type::of<Container>().attr("__name__"));
    }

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

        // The elements of `v` that `slice` selects. The slice's bounds convert first (their
        // __index__ may change the vector), then the vector's size is read.
        struct Selection
        {
            Py_ssize_t start = 0, step = 0, length = 0;
        };
        template <typename Vector>
        Selection Select(const py::slice& slice, const Vector& v)
        {
            Selection selected;
            Py_ssize_t stop = 0;
            if (PySlice_Unpack(slice.ptr(), &selected.start, &stop, &selected.step) < 0)
                throw py::error_already_set();
            selected.length =
                PySlice_AdjustIndices(static_cast<Py_ssize_t>(v.size()), &selected.start, &stop, selected.step);
            return selected;
        }

        template <typename Vector>
        Vector* CopySlice(const Vector& v, const py::slice& slice)
        {
            const Selection selected = Select(slice, v);
            auto copy = std::make_unique<Vector>();
            copy->reserve(static_cast<std::size_t>(selected.length));
            for (Py_ssize_t i = 0; i < selected.length; ++i)
                copy->push_back(v[static_cast<std::size_t>(selected.start + i * selected.step)]);
            return copy.release();
        }

        template <typename Vector>
        void AssignSlice(Vector& v, const py::slice& slice, const Vector& value)
        {
            // A copy first: the source may be this vector itself.
            const Vector assigned(value);
            const Selection selected = Select(slice, v);
            if (static_cast<std::size_t>(selected.length) != assigned.size())
                throw std::runtime_error("Left and right hand size of slice assignment have different sizes!");
            for (Py_ssize_t i = 0; i < selected.length; ++i)
                v[static_cast<std::size_t>(selected.start + i * selected.step)] = assigned[static_cast<std::size_t>(i)];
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
                    const auto [start, step, length] = Select(slice, v);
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

        // Defines both forms of "extend" (the class has none of that name). Every item converts
        // before the vector is read (ElementsFrom: TypeError for one that does not), so that a
        // conversion that changes the vector leaves nothing to roll back and nothing held
        // across it; a failure leaves the vector as the conversions before it left it.
        template <typename Vector, typename Class>
        void DefExtend(Class& cls, const std::string& name)
        {
            const auto append = [name](Vector& v, Vector&& added) {
                if constexpr (kElementsAreViews<typename Vector::value_type>)
                    BeforeGrowing(v, added.size(), name);
                v.insert(v.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
            };
            // A copy first: the source may be this vector itself.
            cls.def(
                "extend", [append](Vector& v, const Vector& src) { append(v, Vector(src)); }, py::arg("L"),
                "Extend the list by appending all the items in the given list");
            cls.def(
                "extend",
                [append, name](Vector& v, const py::iterable& items) { append(v, ElementsFrom<Vector>(items, name)); },
                py::arg("L"), "Extend the list by appending all the items in the given list");
        }

        // Replaces the vector binding's other operations that can reallocate or remove elements.
        template <typename Vector, typename Class>
        void GuardVector(Class& cls, const std::string& name)
        {
            using T = typename Vector::value_type;
            using Diff = typename Vector::difference_type;
            constexpr bool comparable = Internals::IsComparable<Vector>();

            for (const char* method : {"append", "extend", "insert", "pop", "clear"})
                py::delattr(cls, method);
            if constexpr (comparable)
                py::delattr(cls, "remove");

            auto erase = [name](Vector& v, std::size_t index) { return TakeOut(v, index, name); };

            cls.def(
                "append",
                [name](Vector& v, const T& x) {
                    BeforeGrowing(v, 1, name);
                    v.push_back(x);
                },
                py::arg("x"), "Add an item to the end of the list");
            DefExtend<Vector>(cls, name);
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

        // Refuses erasing the entries of `m` whose keys `erased` picks while a view of one of
        // them is alive, before anything is erased.
        template <typename Map, typename Erased>
        void BeforeErasingWhere(Map& m, Erased erased, const std::string& name)
        {
            for (auto it = m.begin(); it != m.end(); ++it)
                if (erased(it->first))
                    BeforeErasing<Map>(it, name);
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
        static_assert(kHasIntegerElements<T> && Internals::IsComparable<Vector>());

        for (const char* method : {"__init__", "append", "extend", "insert", "__setitem__", "count", "remove", "__contains__"})
            py::delattr(cls, method);

        const auto from = [name](const Element& x) { return ElementFrom<T>(x.source, name); };

        cls.def(py::init<>());
        cls.def(py::init<const Vector&>(), "Copy constructor");
        cls.def(py::init([name](const py::iterable& items) { return ElementsFrom<Vector>(items, name); }));
        // Each converts the element in a statement of its own: in `std::find(v.begin(), v.end(),
        // from(x))` the compiler may read the vector's end before the conversion refills it.
        cls.def(
            "count",
            [from](const Vector& v, const Element& x) {
                const T element = from(x);
                return std::count(v.begin(), v.end(), element);
            },
            py::arg("x"), "Return the number of times ``x`` appears in the list");
        cls.def(
            "remove",
            [from](Vector& v, const Element& x) {
                const T element = from(x);
                const auto found = std::find(v.begin(), v.end(), element);
                if (found == v.end())
                    throw py::value_error();
                v.erase(found);
            },
            py::arg("x"), "Remove the first item from the list whose value is x. It is an error if there is no such item.");
        cls.def(
            "__contains__",
            [from](const Vector& v, const Element& x) {
                const T element = from(x);
                return std::find(v.begin(), v.end(), element) != v.end();
            },
            py::arg("x"), "Return true the container contains ``x``");
        cls.def(
            "append",
            [from](Vector& v, const Element& x) {
                T element = from(x);
                v.push_back(std::move(element));
            },
            py::arg("x"), "Add an item to the end of the list");
        ContainerGuards::DefExtend<Vector>(cls, name);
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
        cls.def("__setitem__", &ContainerGuards::AssignSlice<Vector>, "Assign list elements using a slice object");
    }

    // Iteration. Python code runs between two steps of an iteration (the loop's body, or a
    // conversion) and may change the container in any way, so an iterator holds no position
    // into the container's memory across steps:
    // - a vector's iterator holds an index, checked against the vector's size at each step, so
    //   that it goes on over the elements the vector holds then, as a list's iterator does;
    // - a map's iterator holds the key it handed out last and finds the entry after it anew at
    //   each step. Like a dict's, it raises RuntimeError once the map's size differs from the
    //   size it began with; a change that keeps the size goes on over the entries the map
    //   then holds.
    // An iterator keeps its container alive (keep_alive on "__iter__"), so the container object
    // itself stays where it is; an element of class type is handed out as a view that keeps the
    // iterator alive, as an indexed element keeps the container alive.
    template <typename Vector>
    struct VectorIterator
    {
        Vector* vector;
        std::size_t next = 0;
        bool done = false;
    };

    enum class MapPart
    {
        Keys,
        Values,
        Items
    };

    template <typename Map, MapPart Part>
    struct MapIterator
    {
        Map* map;
        std::size_t size;
        std::optional<typename Map::key_type> last;
        bool done = false;
    };

    // Registers the hidden class of the iterators of `State`, like the library's iterators. The
    // containers' methods return instances of these classes, and the binding library forgets a
    // class once its class object is gone; like every bound class they live as long as the
    // process.
    template <typename State, typename Next>
    void DeclareIterator(Next&& next)
    {
        py::class_<State>(py::handle(), "iterator", py::module_local())
            .def("__iter__", [](State& s) -> State& { return s; })
            .def("__next__", std::forward<Next>(next), py::return_value_policy::reference_internal)
            .release();
        Internals::RefuseObjectsNeverConstructed<State>();
    }

    template <typename Vector>
    py::typing::Iterator<typename Vector::value_type&> IterateVector(Vector& v)
    {
        return py::cast(VectorIterator<Vector>{&v});
    }

    template <typename Vector>
    void DeclareVectorIterator()
    {
        DeclareIterator<VectorIterator<Vector>>([](VectorIterator<Vector>& it) -> typename Vector::value_type& {
            if (it.done || it.next >= it.vector->size())
            {
                it.done = true;
                throw py::stop_iteration();
            }
            return (*it.vector)[it.next++];
        });
    }

    // What a map's iterator hands out of an entry.
    template <MapPart Part, typename Entry>
    decltype(auto) PartOf(Entry& entry)
    {
        if constexpr (Part == MapPart::Keys)
            return (entry.first);
        else if constexpr (Part == MapPart::Values)
            return (entry.second);
        else
            return (entry);
    }

    template <MapPart Part, typename Map>
    using MapPartType = decltype(PartOf<Part>(std::declval<typename Map::value_type&>()));

    template <MapPart Part, typename Map>
    py::typing::Iterator<MapPartType<Part, Map>> IterateMap(Map& m)
    {
        return py::cast(MapIterator<Map, Part>{&m, m.size(), std::nullopt});
    }

    // The iterations of a map's keys(), values() and items() views.
    template <typename Map>
    struct MapParts
    {
        static py::iterator Keys(Map& m) { return IterateMap<MapPart::Keys, Map>(m); }
        static py::iterator Values(Map& m) { return IterateMap<MapPart::Values, Map>(m); }
        static py::iterator Items(Map& m) { return IterateMap<MapPart::Items, Map>(m); }
    };

    template <typename Map, MapPart Part>
    void DeclareMapIterator(const std::string& name)
    {
        DeclareIterator<MapIterator<Map, Part>>([name](MapIterator<Map, Part>& it) -> MapPartType<Part, Map> {
            if (it.done)
                throw py::stop_iteration();
            if (it.map->size() != it.size)
            {
                it.done = true;
                throw std::runtime_error(name + " changed size during iteration");
            }
            const auto entry = it.last ? it.map->upper_bound(*it.last) : it.map->begin();
            if (entry == it.map->end())
            {
                it.done = true;
                throw py::stop_iteration();
            }
            it.last = entry->first;
            return PartOf<Part>(*entry);
        });
    }

    // A container class as the library's container bindings make it (module-local, as they make it
    // when the element types are not registered yet), without members.
    template <typename Container>
    using ContainerClass = py::class_<Container, std::unique_ptr<Container>>;

    template <typename Container>
    void DeclareContainer(py::module_& m, const char* name)
    {
        ContainerClass<Container>(m, name, py::module_local(true));
        Internals::RefuseObjectsNeverConstructed<Container>();
    }

    // The library's vector binding on the class registered for Vector, guarded where the
    // elements are views, with integer elements converted strictly and deletion of slices mended.
    template <typename Vector>
    ContainerClass<Vector> DefineVector(const char* name)
    {
        using Class = ContainerClass<Vector>;
        using T = typename Vector::value_type;
        using Diff = typename Vector::difference_type;
        Class cls(py::type::of<Vector>());
        cls.def(py::init<>());
        Internals::DefVectorMembers<Vector, Class>(cls, name);
        // The library's slicing and its accessor (vector_accessor), replaced where they stand
        // (setting a name anew keeps its place among the members): a slice's bounds convert
        // before the vector is read, and the iterator survives changes.
        cls.attr("__getitem__") = py::none();
        cls.def("__getitem__", &ContainerGuards::CopySlice<Vector>, py::arg("s"),
                "Retrieve list elements using a slice object");
        cls.def(
            "__getitem__",
            [](Vector& v, Diff i) -> T& { return v[ContainerGuards::Index(i, v.size(), false)]; },
            py::return_value_policy::reference_internal);
        if constexpr (!kHasIntegerElements<T>)
        {
            cls.attr("__setitem__") = py::none();
            cls.def("__setitem__",
                    [](Vector& v, Diff i, const T& x) { v[ContainerGuards::Index(i, v.size(), false)] = x; });
            cls.def("__setitem__", &ContainerGuards::AssignSlice<Vector>, "Assign list elements using a slice object");
        }
        DeclareVectorIterator<Vector>();
        cls.def("__iter__", &IterateVector<Vector>, py::keep_alive<0, 1>());
        cls.def(
            "__bool__", [](const Vector& v) -> bool { return !v.empty(); }, "Check whether the list is nonempty");
        cls.def("__len__", [](const Vector& v) { return v.size(); });

        if constexpr (kElementsAreViews<T>)
            ContainerGuards::GuardVector<Vector>(cls, name);
        else if constexpr (!kHasIntegerElements<T>)
        {
            // Replaced where it stands (setting the name anew keeps its place among the members).
            cls.attr("extend") = py::none();
            ContainerGuards::DefExtend<Vector>(cls, name);
        }
        ContainerGuards::DefDeletion<Vector>(cls, name);
        if constexpr (kHasIntegerElements<T>)
            TakeIntegerElements<Vector>(cls, name);
        return cls;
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
        Internals::DefMapRepr<Map, Class>(cls, name);
        cls.def(
            "__bool__", [](const Map& m) -> bool { return !m.empty(); }, "Check whether the map is nonempty");
        DeclareMapIterator<Map, MapPart::Keys>(name);
        DeclareMapIterator<Map, MapPart::Values>(name);
        DeclareMapIterator<Map, MapPart::Items>(name);
        cls.def("__iter__", &IterateMap<MapPart::Keys, Map>, py::keep_alive<0, 1>());
        Internals::DefMapViews<Map, MapParts<Map>>(cls);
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
        Internals::DefMapAssignment<Map, Class>(cls);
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
