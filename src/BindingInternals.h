// Every use the module makes of the binding library's internals (its namespace pybind11::detail:
// the class records, the object layout, the table of live objects, the conversions it picks by
// C++ type), and the conversions the module declares for the library.
//
// Why internals at all: on the paths that run for every frame and every callback, the public
// calls look up the class record by C++ type again and again (for each `self`, argument and
// result, each first missing in the table of module-local classes), and search the registered
// objects for one at a new object's address, which cannot exist. Keeping the record and making
// objects in place saves about 0.3 µs per poll and lets up to half again as many callbacks run
// per second (bench/). The containers take the library's own vector and map bindings apart, to
// guard the elements that Python views. Each use below names the public call it replaces, which
// is the way back should an internal go away.
//
// Internals change between releases without notice, so the module is pinned to the library's
// 2.13 series, from 2.13.2 on (the first release with the conversion of std::function whose
// stored callable PythonCallableOf reads): the static_assert below, beside the same bounds in
// CMakeLists.txt (which stops the configuration), pyproject.toml (which picks the version to build
// with) and requirements-dev.txt. Moving to another series means reviewing every use in this
// header against the library's sources.
//
// How the internals stay here, by construction:
//   - This header is the only source of the module that includes the library's headers. Every
//     other source reaches the library through it, and so reads it before the library; and no
//     other source names the library's detail namespace.
//   - What the other sources call is declared below in ZelPy::Internals before the library's
//     headers are read, so that no declaration there can name a type of the library's internals:
//     none is declared yet. None has a deduced type (`auto`) either, which would hand out
//     whatever its definition returns. The one class among them, KeptClassRecord, keeps its
//     record as an opaque pointer.
//   - After the library, this header opens only the library's detail namespace (its conversions,
//     and pybind11::detail::zel for the helpers whose signatures carry internals), and defines the
//     names above by their qualified names: the compiler refuses such a definition unless it
//     matches a declaration above, so none can add a name or change a type.
//   - No macro of this header outlives it, but its marker ZEL_BINDING_INTERNALS_FIRST.
// tests/test_binding_internals.py holds the sources to these rules.
//
// The conversions. A conversion the library picks by C++ type (a specialisation of type_caster,
// or PYBIND11_MAKE_OPAQUE) must be declared before any source converts that type: a source that
// converts it earlier silently takes the library's default, and the module then holds two
// definitions of one template, which is undefined behaviour, not a build error. Since only this
// header reads the library, every source that uses the library reads the conversions first;
// besides, every source of the module that uses the library includes this header first, by name,
// before any other header of the module, so that each compiles on its own. Two checks stop the
// build of a source that reads it late: the #error below, when the binding library came first
// (an include forced by a build option; the build forces none), and those in BindingTypes.h and
// TextPy.h, when the module's types came first.
//
// Layout: the names the other sources call (ZelPy::Internals), declared; the library and the
// version check; the helpers with internals in their signatures (pybind11::detail::zel): class
// records, objects, the map views; the definitions of the names above; then the conversions (in
// pybind11::detail) and the opaque containers.
#pragma once

#ifdef PYBIND11_VERSION_MAJOR
#error "BindingInternals.h must be read before the binding library: include it first in every source of the module that uses the library. A source that reads the library first may convert a type before its conversion below is declared."
#endif
// For the module's headers that name types converted here (BindingTypes.h, TextPy.h), which stop
// a build in which they come first.
#define ZEL_BINDING_INTERNALS_FIRST

#include <Python.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

// The library's public classes that the declarations below name, declared ahead of the library.
namespace pybind11
{
    class handle;
    class object;
    class module_;
}

// What the other sources call. Each name is defined below, after the library; each definition
// names the public call it replaces.
namespace ZelPy::Internals
{
    namespace py = pybind11;

    // Class records and objects.

    // A class record as the other sources keep it: they hand it back to HoldsValueOf and never
    // look inside.
    class KeptClassRecord
    {
        const void* mRecord = nullptr;
        friend KeptClassRecord ClassRecordOf(py::handle type);
        friend bool HoldsValueOf(PyObject* object, KeptClassRecord record);
    };

    // The record of the bound class `type`; empty for a class the library did not bind.
    inline KeptClassRecord ClassRecordOf(py::handle type);

    // Whether `object` has a place for a value of the class of `record`: its class is that class
    // or a Python subclass of it, not another bound class (a bound class derived from it keeps a
    // value of its own class only).
    inline bool HoldsValueOf(PyObject* object, KeptClassRecord record);

    // Has the class registered for T, just registered, refuse its objects never constructed: one
    // made by `Cls.__new__(Cls)`, or by a Python subclass that skips the class's __init__, which
    // has no value. Every method, property accessor and operator then raises the TypeError that
    // any other object that is not a T gets.
    template <class T>
    void RefuseObjectsNeverConstructed();

    // The value of `object`, an object of the class registered for T or of a Python subclass of
    // it; the TypeError above when the object's constructor never ran.
    template <class T>
    const T* ValueOf(PyObject* object);

    // Has the class registered for T, just registered with the holder type Holder, set up its
    // new objects with the class record kept (instead of looked up for every object).
    template <class T, class Holder>
    void SetUpObjectsWithKeptRecord();

    // A new Python object of class T that owns a T made in place from `args`: the value is
    // neither copied nor moved on its way to Python. Under the interpreter lock.
    template <class T, class... A>
    py::object NewObject(A&&... args);

    // The Python callable that `function` was made from, when the library made it from one (a
    // Python callable passed where a std::function is taken); a null object otherwise.
    template <class R, class... Args>
    py::object PythonCallableOf(const std::function<R(Args...)>& function);

    // Sets up the library's process-wide state, before the module is made.
    inline void SetUpLibrary();

    // Called while an exception is being handled: sets the Python error that the exception
    // becomes when it leaves a bound operation (through this module's translators and the
    // library's).
    inline void SetErrorOfCurrentException();

    // The containers (ContainersPy.h): the library's vector and map bindings, taken apart.

    // Whether the library converts T as a bound class (an object of T's Python class, which may
    // view C++ memory) rather than into a value of Python's own.
    template <class T>
    constexpr bool ConvertsAsClass();

    // The name the library gives T in signatures: "int", "str", "list[list[int]]".
    template <class T>
    const char* SignatureName();

    // Whether two values of T compare with ==, as the library's vector binding decides it
    // ("count", "remove", "__contains__", "__eq__").
    template <class T>
    constexpr bool IsComparable();

    // Whether the library's table of the live objects of bound classes, by the address of their
    // value, holds one at `address`.
    inline bool IsRegisteredAt(const void* address);

    // Whether the table holds an object inside the memory of the `count` elements of `stride`
    // bytes that start at `first` (an object of a field of an element, which keeps the element's
    // own object alive, counts too).
    inline bool AnyRegisteredWithin(const void* first, std::size_t count, std::size_t stride);

    // The members of the library's vector binding that the containers keep as it makes them, in
    // its order: the copy constructor, == and !=, "count", "remove" and "__contains__", "__repr__",
    // and the modifiers (construction from an iterable, "append" to "pop", reading a slice,
    // assignment and deletion by index and slice).
    template <class Vector, class Class>
    void DefVectorMembers(Class& cls, const std::string& name);

    // The map binding's "__repr__" (where keys and values print) and its "__setitem__", as the
    // library makes them.
    template <class Map, class Class>
    void DefMapRepr(Class& cls, const std::string& name);
    template <class Map, class Class>
    void DefMapAssignment(Class& cls);

    // keys(), values() and items() of the map class `cls`, in that order, iterating through
    // Parts::Keys, Parts::Values and Parts::Items (each taking the map, returning an iterator).
    template <class Map, class Parts, class Class>
    void DefMapViews(Class& cls);

    // Registers the classes of the map views through the module's registration class (Class,
    // ClassPy.h), module-local and hidden from `scope` like the library's own; and their members,
    // as the library's map binding defines them.
    template <template <class, class...> class Class>
    void DeclareMapViewClasses(py::module_& scope);
    template <template <class, class...> class Class>
    void DefMapViewMembers();
}

// Every header of the library that the module uses: no other source includes one.
#include <pybind11/functional.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl_bind.h>

static_assert(PYBIND11_VERSION_HEX >= 0x020D0200 && PYBIND11_VERSION_HEX < 0x020E0000,
              "the module uses internals of the binding library's 2.13 series from 2.13.2 on (CMakeLists.txt "
              "checks the same bounds): review every use in BindingInternals.h before moving to another");

#include "StreamKinds.h"

// The helpers whose signatures carry the library's internals, inside its detail namespace, which
// no other source names: the definitions of the names of ZelPy::Internals below use them.
namespace pybind11::detail::zel
{
    // The library's record of a bound class. A class's record lives as long as its Python class,
    // which the module keeps for the life of the process, so a pointer to it stays valid.
    using ClassRecordPtr = const type_info*;

    // The record of the Python class registered for T (exactly T), looked up until the class is
    // registered and then kept; null before that. Under the interpreter lock.
    // Replaces: the look-up by C++ type (detail::get_type_info(typeid(T))) that py::cast and each
    // argument conversion make for every value.
    template <class T>
    type_info* ClassRecord()
    {
        static type_info* record = nullptr;
        if (record == nullptr)
            record = get_type_info(typeid(T));
        return record;
    }

    // The same, for a class that must be registered by now: the library's error otherwise.
    template <class T>
    ClassRecordPtr RegisteredClass()
    {
        if (ClassRecordPtr record = ClassRecord<T>())
            return record;
        return get_type_info(typeid(T), true);
    }

    // The refusal of an object of the class registered for T whose constructor never ran: one
    // made by `Cls.__new__(Cls)`, or by a Python subclass that skips the class's __init__. It
    // has no value, and gets the TypeError that any other object that is not a T gets.
    template <class T>
    [[noreturn]] void RefuseNeverConstructed()
    {
        const pybind11::handle type(reinterpret_cast<PyObject*>(RegisteredClass<T>()->type));
        throw pybind11::type_error(pybind11::str(type.attr("__qualname__")).cast<std::string>() +
                                   " object was never constructed: its __init__ did not run");
    }

    // Objects never constructed. Loading such an object as an argument (`self` or another), the
    // library finds no value and allocates one lazily: raw memory, in which no value was ever
    // constructed, handed to the function as the value (and freed with the object). It allocates
    // through the class record's operator_new when the record has one, and reads that field
    // nowhere else. The module's classes set it to a function that raises RefuseNeverConstructed
    // instead (ZelPy::Internals::RefuseObjectsNeverConstructed), so every method, property
    // accessor and operator refuses such an object through the library's translation of
    // exceptions, as it refuses a wrong `self`; the object keeps no value, and its deallocation
    // has nothing to free.
    // Replaces: nothing public; the library has no refusal of such objects.
    template <class T>
    void* AllocateNoValue(std::size_t)
    {
        RefuseNeverConstructed<T>();
    }

    // The set-up of a new object of the class registered for T once its value is in place, as the
    // library's own for its default holder does it, with the class record kept instead of looked
    // up by the C++ type for every object: the object is registered at its value's address, and
    // its holder takes the holder handed over or, when the object owns its value, the value.
    // Replaces: class_<T>::init_instance of the 2.13 series, which py::class_ installs.
    template <class T, class Holder>
    void InitInstance(instance* inst, const void* holder)
    {
        auto valueAndHolder = inst->get_value_and_holder(ClassRecord<T>());
        if (!valueAndHolder.instance_registered())
        {
            register_instance(inst, valueAndHolder.value_ptr(), valueAndHolder.type);
            valueAndHolder.set_instance_registered();
        }
        if (holder)
            new (std::addressof(valueAndHolder.template holder<Holder>()))
                Holder(std::move(*const_cast<Holder*>(static_cast<const Holder*>(holder))));
        else if (inst->owned)
            new (std::addressof(valueAndHolder.template holder<Holder>())) Holder(valueAndHolder.template value_ptr<T>());
        else
            return;
        valueAndHolder.set_holder_constructed();
    }

    // Whether T is one of the stream or frame classes (the rows of StreamKinds.h), which convert
    // through their kept class record (the conversions below).
    template <class T>
    inline constexpr bool kCachedRecord = false;
#define ZEL_CACHED_RECORD(Class, ...)                                                                      \
    template <>                                                                                            \
    inline constexpr bool kCachedRecord<Class> = true;
    ZEL_STREAM_KINDS(ZEL_CACHED_RECORD)
    ZEL_FRAME_KINDS(ZEL_CACHED_RECORD)
#undef ZEL_CACHED_RECORD

    // The views that a map's keys(), values() and items() return: the library's classes of them
    // and its views of one map type, each iterating through Iterate(map) instead of the library's
    // iterator.
    // Replaces: the view classes that py::bind_map registers with the first map it binds, and the
    // keys(), values() and items() it defines on each map.
    template <class Map, template <class> class Impl, auto Iterate>
    struct MapView : Impl<Map>
    {
        using Base = Impl<Map>;
        using Base::Base;
        pybind11::iterator iter() override { return Iterate(this->map); }
    };

    // A method `name` of a map class returning a view that keeps the map alive (View: the
    // library's class of the views of that part).
    template <class Map, class View, template <class> class Impl, auto Iterate, class Class>
    void DefMapView(Class& cls, const char* name)
    {
        cls.def(
            name, [](Map& m) { return std::unique_ptr<View>(new MapView<Map, Impl, Iterate>(m)); },
            pybind11::keep_alive<0, 1>());
    }
}

// The definitions of the names the other sources call.

// Replaces: the Python class itself (py::type), the key py::isinstance takes; see HoldsValueOf.
inline ZelPy::Internals::KeptClassRecord ZelPy::Internals::ClassRecordOf(py::handle type)
{
    KeptClassRecord kept;
    kept.mRecord = py::detail::get_type_info(reinterpret_cast<PyTypeObject*>(type.ptr()));
    return kept;
}

// Replaces: py::isinstance(object, type), which is true for objects of derived bound classes too.
inline bool ZelPy::Internals::HoldsValueOf(PyObject* object, KeptClassRecord record)
{
    const auto& held = py::detail::all_type_info(Py_TYPE(object));
    return std::find(held.begin(), held.end(), static_cast<py::detail::zel::ClassRecordPtr>(record.mRecord)) !=
           held.end();
}

// Replaces: nothing public; the library has no refusal of such objects (AllocateNoValue).
template <class T>
void ZelPy::Internals::RefuseObjectsNeverConstructed()
{
    py::detail::zel::ClassRecord<T>()->operator_new = &py::detail::zel::AllocateNoValue<T>;
}

// Replaces: py::cast<const T*>(object), which looks the class up by C++ type and searches the
// object's classes for it.
template <class T>
const T* ZelPy::Internals::ValueOf(PyObject* object)
{
    const void* value = reinterpret_cast<py::detail::instance*>(object)
                            ->get_value_and_holder(py::detail::zel::RegisteredClass<T>())
                            .value_ptr();
    if (value == nullptr)
        py::detail::zel::RefuseNeverConstructed<T>();
    return static_cast<const T*>(value);
}

// Replaces: class_<T>::init_instance, which py::class_ installs (InitInstance).
template <class T, class Holder>
void ZelPy::Internals::SetUpObjectsWithKeptRecord()
{
    py::detail::zel::ClassRecord<T>()->init_instance = &py::detail::zel::InitInstance<T, Holder>;
}

// The object is set up as the library's own conversion of an owned pointer does it (value in
// place, owned, then the class's set-up, which for the module's classes is InitInstance), without
// that conversion's search of its registered objects for one at the address of the value just
// allocated, which cannot exist.
// Replaces: py::cast(new T(args...), py::return_value_policy::take_ownership).
template <class T, class... A>
pybind11::object ZelPy::Internals::NewObject(A&&... args)
{
    py::detail::zel::ClassRecordPtr record = py::detail::zel::RegisteredClass<T>();
    std::unique_ptr<T> value(new T(std::forward<A>(args)...));
    auto object = py::reinterpret_steal<py::object>(py::detail::make_new_instance(record->type));
    if (!object)
        throw py::error_already_set();
    auto* instance = reinterpret_cast<py::detail::instance*>(object.ptr());
    instance->owned = true;
    instance->get_value_and_holder(record).value_ptr() = value.release();
    record->init_instance(instance, nullptr);
    return object;
}

// Replaces: py::cast(function), which wraps even such a function in a new Python function that
// converts its arguments back and forth.
template <class R, class... Args>
pybind11::object ZelPy::Internals::PythonCallableOf(const std::function<R(Args...)>& function)
{
    using FromPython = py::detail::type_caster_std_function_specializations::func_wrapper<R, Args...>;
    if (const FromPython* stored = function.template target<FromPython>())
        return stored->hfunc.f;
    return py::object();
}

// Replaces: the first step of PYBIND11_MODULE (PYBIND11_ENSURE_INTERNALS_READY), whose entry the
// module defines itself to check the interpreter's version first.
inline void ZelPy::Internals::SetUpLibrary() { py::detail::get_internals(); }

// Replaces: catching the module's exception types one by one and setting their errors as the
// library's translators do (error_already_set::restore, builtin_exception::set_error, a
// RuntimeError with what()), which would have to follow every translator registered.
inline void ZelPy::Internals::SetErrorOfCurrentException() { py::detail::try_translate_exceptions(); }

// Replaces: py::type::of<T>(), which answers the same at run time, raising for a type that is not
// a bound class.
template <class T>
constexpr bool ZelPy::Internals::ConvertsAsClass()
{
    return std::is_base_of_v<py::detail::type_caster_generic, py::detail::make_caster<T>>;
}

// Replaces: py::type_id<T>(), which gives the C++ name.
template <class T>
const char* ZelPy::Internals::SignatureName()
{
    return py::detail::make_caster<T>::name.text;
}

// Replaces: py::bind_vector's own test, which it makes before defining those.
template <class T>
constexpr bool ZelPy::Internals::IsComparable()
{
    return py::detail::is_comparable<T>::value;
}

// Replaces: nothing public; py::cast of a pointer searches the table for an object of that value.
inline bool ZelPy::Internals::IsRegisteredAt(const void* address)
{
    return py::detail::get_internals().registered_instances.count(address) != 0;
}

// Looks up each element's address, or, where the table is the smaller, looks for any address of
// the table inside the elements' memory.
// Replaces: as IsRegisteredAt.
inline bool ZelPy::Internals::AnyRegisteredWithin(const void* first, std::size_t count, std::size_t stride)
{
    const auto& instances = py::detail::get_internals().registered_instances;
    const auto begin = reinterpret_cast<std::uintptr_t>(first);
    if (instances.size() < count)
    {
        const std::uintptr_t end = begin + count * stride;
        for (const auto& entry : instances)
        {
            const auto address = reinterpret_cast<std::uintptr_t>(entry.first);
            if (address >= begin && address < end)
                return true;
        }
        return false;
    }
    for (std::size_t i = 0; i < count; ++i)
        if (instances.count(reinterpret_cast<const void*>(begin + i * stride)) != 0)
            return true;
    return false;
}

// Replaces: py::bind_vector<Vector>(scope, name), which also registers the class (the module
// registers every class before any member) and defines the accessor and the iterator (the
// containers have their own).
template <class Vector, class Class>
void ZelPy::Internals::DefVectorMembers(Class& cls, const std::string& name)
{
    py::detail::vector_if_copy_constructible<Vector, Class>(cls);
    py::detail::vector_if_equal_operator<Vector, Class>(cls);
    py::detail::vector_if_insertion_operator<Vector, Class>(cls, name);
    py::detail::vector_modifiers<Vector, Class>(cls);
}

// Replaces: py::bind_map<Map>(scope, name), as for the vectors.
template <class Map, class Class>
void ZelPy::Internals::DefMapRepr(Class& cls, const std::string& name)
{
    py::detail::map_if_insertion_operator<Map, Class>(cls, name);
}
template <class Map, class Class>
void ZelPy::Internals::DefMapAssignment(Class& cls)
{
    py::detail::map_assignment<Map, Class>(cls);
}

// Replaces: the keys(), values() and items() that py::bind_map defines on each map (MapView).
template <class Map, class Parts, class Class>
void ZelPy::Internals::DefMapViews(Class& cls)
{
    namespace zel = py::detail::zel;
    zel::DefMapView<Map, py::detail::keys_view, py::detail::KeysViewImpl, &Parts::Keys>(cls, "keys");
    zel::DefMapView<Map, py::detail::values_view, py::detail::ValuesViewImpl, &Parts::Values>(cls, "values");
    zel::DefMapView<Map, py::detail::items_view, py::detail::ItemsViewImpl, &Parts::Items>(cls, "items");
}

// Replaces: the view classes that py::bind_map registers with the first map it binds.
template <template <class, class...> class Class>
void ZelPy::Internals::DeclareMapViewClasses(py::module_& scope)
{
    Class<py::detail::keys_view>(scope, "KeysView", py::module_local());
    Class<py::detail::values_view>(scope, "ValuesView", py::module_local());
    Class<py::detail::items_view>(scope, "ItemsView", py::module_local());
    // The maps' keys(), values() and items() return instances of these classes, and the binding
    // library forgets a class once its class object is gone; like every bound class they live as
    // long as the process.
    for (const char* name : {"KeysView", "ValuesView", "ItemsView"})
    {
        py::object(scope.attr(name)).release();
        py::delattr(scope, name);
    }
}

// Replaces: the members that py::bind_map gives the view classes.
template <template <class, class...> class Class>
void ZelPy::Internals::DefMapViewMembers()
{
    using py::detail::items_view;
    using py::detail::keys_view;
    using py::detail::values_view;
    Class<keys_view>::Of()
        .def("__len__", &keys_view::len)
        .def("__iter__", &keys_view::iter, py::keep_alive<0, 1>())
        .def("__contains__", &keys_view::contains);
    Class<values_view>::Of()
        .def("__len__", &values_view::len)
        .def("__iter__", &values_view::iter, py::keep_alive<0, 1>());
    Class<items_view>::Of()
        .def("__len__", &items_view::len)
        .def("__iter__", &items_view::iter, py::keep_alive<0, 1>());
}

// The module's types that the conversions below take; of the library they use the public calls
// and the names above.
#include "BindingTypes.h"

// The conversions, in the library's namespace where it looks for them.
namespace pybind11::detail
{
    // Enumeration values cross into Python as copies: a value read from a record's field, a
    // container's element or a map's key is an object of its own, never a view into the native
    // memory, which a later change of the record or container could free or overwrite.
    // Replaces: the library's conversion of a bound class (type_caster_base) with the policy
    // py::return_value_policy::copy given to every function and property that returns one.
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

    // Integers convert strictly (ZelPy::IntegerFrom, BindingTypes.h): an int or an object with
    // __index__, in the C++ type's range, and nothing else. The library's own conversion refuses a
    // Python float (and np.float64, which derives from it) but, on the pass where it may convert,
    // takes any other number through int(): np.float32(2.7), np.float16 and np.longdouble would
    // arrive as 2, and so would Decimal and Fraction. A refusal is the library's TypeError for the
    // call, as for any argument that does not convert. The library's conversion of a type cannot
    // be reached once the type has one here, so this one converts to Python too, by the same calls.
    // Every integer type the library converts as a number has one: not bool, nor char, which it
    // converts as text.
    // Replaces: the library's conversion of arithmetic types (type_caster<T> for
    // std::is_arithmetic<T>), for its integer types.
    template <typename T>
    class IntegerCaster
    {
    public:
        PYBIND11_TYPE_CASTER(T, const_name("int"));

        bool load(handle src, bool) { return src && ZelPy::IntegerFrom(src, value); }

        static handle cast(T src, return_value_policy, handle)
        {
            if constexpr (std::is_signed_v<T>)
            {
                if constexpr (sizeof(T) <= sizeof(long))
                    return PyLong_FromLong(src);
                else
                    return PyLong_FromLongLong(src);
            }
            else
            {
                if constexpr (sizeof(T) <= sizeof(unsigned long))
                    return PyLong_FromUnsignedLong(src);
                else
                    return PyLong_FromUnsignedLongLong(src);
            }
        }
    };

#define ZEL_INTEGER_CASTER(Type)                                                                           \
    template <>                                                                                            \
    class type_caster<Type> : public IntegerCaster<Type>                                                   \
    {                                                                                                      \
    };
    ZEL_INTEGER_CASTER(signed char)
    ZEL_INTEGER_CASTER(unsigned char)
    ZEL_INTEGER_CASTER(short)
    ZEL_INTEGER_CASTER(unsigned short)
    ZEL_INTEGER_CASTER(int)
    ZEL_INTEGER_CASTER(unsigned int)
    ZEL_INTEGER_CASTER(long)
    ZEL_INTEGER_CASTER(unsigned long)
    ZEL_INTEGER_CASTER(long long)
    ZEL_INTEGER_CASTER(unsigned long long)
#undef ZEL_INTEGER_CASTER

    // The stream and frame classes convert through their class record looked up once: the
    // library's own conversion looks the record up by the C++ type for every `self`, every
    // argument and every result, and each look-up first misses in the module's table of local
    // classes (the containers) before it finds the class in the shared one. The same loading, the
    // same policies, copy and move constructors; a result whose dynamic type is another class goes
    // the library's own way, which finds the record of that class.
    // Replaces: the library's conversion of a bound class, type_caster_base<T>.
    template <typename T>
    class type_caster<T, enable_if_t<zel::kCachedRecord<T>>> : public type_caster_generic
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

        type_caster() : type_caster_generic(zel::ClassRecord<T>()) { cpptype = &typeid(T); }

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
            const type_info* record = zel::ClassRecord<T>();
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

    // An element argument (BindingTypes.h): the Python object as passed, shown in signatures as
    // the element's type.
    // Replaces: a py::object parameter, which signatures would show as "object".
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
    // Replaces: the library's conversion of nested vectors (stl.h), which would make each row of
    // a 32-bit plane an opaque "VectorUint".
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

#include "TextPy.h"

namespace pybind11::detail
{
    // A text result reaches Python even when it is not UTF-8: the SDK's texts and the bytes a
    // caller stored (a record's text field set from bytes) are shown as TextPy.h says, where the
    // library's conversion would raise UnicodeDecodeError and lose the whole value. Loading is the
    // library's own: a str argument is taken as before.
    // Replaces: the library's conversion of std::string (string_caster), which also serves
    // `const char*` results.
    template <>
    class type_caster<std::string> : public string_caster<std::string>
    {
    public:
        static handle cast(const std::string& src, return_value_policy, handle) { return ZelPy::Text(src).release(); }
    };
}

// The containers cross as classes of their own (ContainersPy.h), by the library's public macro;
// it is here because, like the conversions above, it must come before any use.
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
