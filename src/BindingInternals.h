// Every use the module makes of the binding library's internals, and the conversions the module
// declares for the library. Nothing else in src/ reaches into the library (detail:: names, the
// class record, the object layout, type_caster): tests/test_binding_internals.py holds the other
// sources to that.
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
// 2.13 series: the static_assert below, beside the same bounds in CMakeLists.txt (which stops the
// configuration) and pyproject.toml (which picks the version to build with). Moving to another
// series means reviewing every use in this header against the library's sources.
//
// The conversions. A conversion the library picks by C++ type (a specialisation of type_caster,
// or PYBIND11_MAKE_OPAQUE) must be declared before any source converts that type: a source that
// converts it earlier silently takes the library's default, and the module then holds two
// definitions of one template, which is undefined behaviour, not a build error. So no source
// includes this header by choice: CMakeLists.txt has the compiler read it ahead of every source
// of the module (-include). Two checks stop the build of a source that reads it late: the #error
// below, when the binding library came first (nothing can be converted without it), and the one
// in BindingTypes.h, when the module's types came first. Sources still include it by name where
// they call into it, to say so.
//
// Layout: the version check; the names the other sources call (ZelPy::Internals): class records
// and objects, the callable behind a stored function, the library's set-up, the containers'
// pieces; then the conversions (in pybind11::detail) and the opaque containers.
#pragma once

#ifdef PYBIND11_VERSION_MAJOR
#error "BindingInternals.h must be read before the binding library: CMakeLists.txt has the compiler include it ahead of each source of the module (-include). A source compiled without that may convert a type before its conversion below is declared."
#endif
// For the module's headers that name types converted here (BindingTypes.h), which stop a build
// in which they come first.
#define ZEL_BINDING_INTERNALS_FIRST

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include <pybind11/functional.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl_bind.h>

static_assert(PYBIND11_VERSION_MAJOR == 2 && PYBIND11_VERSION_MINOR == 13,
              "the module uses internals of the binding library's 2.13 series (CMakeLists.txt checks the same "
              "bounds): review every use in BindingInternals.h before moving to another");

#include "StreamKinds.h"

namespace ZelPy::Internals
{
    namespace py = pybind11;

    // The library's record of a bound class. A class's record lives as long as its Python class,
    // which the module keeps for the life of the process, so a pointer to it stays valid.
    using ClassRecordPtr = const py::detail::type_info*;

    // The record of the Python class registered for T (exactly T), looked up until the class is
    // registered and then kept; null before that. Under the interpreter lock.
    // Replaces: the look-up by C++ type (detail::get_type_info(typeid(T))) that py::cast and each
    // argument conversion make for every value.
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
    ClassRecordPtr RegisteredClass()
    {
        if (ClassRecordPtr record = ClassRecord<T>())
            return record;
        return py::detail::get_type_info(typeid(T), true);
    }

    // The record of the bound class `type`; null for a class the library did not bind.
    // Replaces: the Python class itself (py::type), the key py::isinstance takes; see HoldsValueOf.
    inline ClassRecordPtr ClassRecordOf(py::handle type)
    {
        return py::detail::get_type_info(reinterpret_cast<PyTypeObject*>(type.ptr()));
    }

    // Whether `object` has a place for a value of the class of `record`: its class is that class
    // or a Python subclass of it, not another bound class (a bound class derived from it keeps a
    // value of its own class only).
    // Replaces: py::isinstance(object, type), which is true for objects of derived bound classes too.
    inline bool HoldsValueOf(PyObject* object, ClassRecordPtr record)
    {
        const auto& held = py::detail::all_type_info(Py_TYPE(object));
        return std::find(held.begin(), held.end(), record) != held.end();
    }

    // The refusal of an object of the class registered for T whose constructor never ran: one
    // made by `Cls.__new__(Cls)`, or by a Python subclass that skips the class's __init__. It
    // has no value, and gets the TypeError that any other object that is not a T gets.
    template <class T>
    [[noreturn]] void RefuseNeverConstructed()
    {
        const py::handle type(reinterpret_cast<PyObject*>(RegisteredClass<T>()->type));
        throw py::type_error(py::str(type.attr("__qualname__")).cast<std::string>() +
                             " object was never constructed: its __init__ did not run");
    }

    // Objects never constructed. Loading such an object as an argument (`self` or another), the
    // library finds no value and allocates one lazily: raw memory, in which no value was ever
    // constructed, handed to the function as the value (and freed with the object). It allocates
    // through the class record's operator_new when the record has one, and reads that field
    // nowhere else. The module's classes set it to a function that raises RefuseNeverConstructed
    // instead, so every method, property accessor and operator refuses such an object through the
    // library's translation of exceptions, as it refuses a wrong `self`; the object keeps no
    // value, and its deallocation has nothing to free.
    // Replaces: nothing public; the library has no refusal of such objects.
    template <class T>
    void* AllocateNoValue(std::size_t)
    {
        RefuseNeverConstructed<T>();
    }

    // Has the class registered for T, just registered, refuse its objects never constructed.
    template <class T>
    void RefuseObjectsNeverConstructed()
    {
        ClassRecord<T>()->operator_new = &AllocateNoValue<T>;
    }

    // The value of `object`, an object of the class registered for T or of a Python subclass of
    // it; RefuseNeverConstructed when the object's constructor never ran.
    // Replaces: py::cast<const T*>(object), which looks the class up by C++ type and searches the
    // object's classes for it.
    template <class T>
    const T* ValueOf(PyObject* object)
    {
        const void* value =
            reinterpret_cast<py::detail::instance*>(object)->get_value_and_holder(RegisteredClass<T>()).value_ptr();
        if (value == nullptr)
            RefuseNeverConstructed<T>();
        return static_cast<const T*>(value);
    }

    // The set-up of a new object of the class registered for T once its value is in place, as the
    // library's own for its default holder does it, with the class record kept instead of looked
    // up by the C++ type for every object: the object is registered at its value's address, and
    // its holder takes the holder handed over or, when the object owns its value, the value.
    // Replaces: class_<T>::init_instance of the 2.13 series, which py::class_ installs.
    template <class T, class Holder>
    void InitInstance(py::detail::instance* instance, const void* holder)
    {
        auto valueAndHolder = instance->get_value_and_holder(ClassRecord<T>());
        if (!valueAndHolder.instance_registered())
        {
            py::detail::register_instance(instance, valueAndHolder.value_ptr(), valueAndHolder.type);
            valueAndHolder.set_instance_registered();
        }
        if (holder)
            new (std::addressof(valueAndHolder.template holder<Holder>()))
                Holder(std::move(*const_cast<Holder*>(static_cast<const Holder*>(holder))));
        else if (instance->owned)
            new (std::addressof(valueAndHolder.template holder<Holder>())) Holder(valueAndHolder.template value_ptr<T>());
        else
            return;
        valueAndHolder.set_holder_constructed();
    }

    // Has the class registered for T, just registered with the holder type Holder, set up its
    // new objects with InitInstance.
    template <class T, class Holder>
    void SetUpObjectsWithKeptRecord()
    {
        ClassRecord<T>()->init_instance = &InitInstance<T, Holder>;
    }

    // A new Python object of class T that owns a T made in place from `args`: the value is
    // neither copied nor moved on its way to Python. Under the interpreter lock.
    //
    // The object is set up as the library's own conversion of an owned pointer does it (value in
    // place, owned, then the class's set-up, which for the module's classes is InitInstance),
    // without that conversion's search of its registered objects for one at the address of the
    // value just allocated, which cannot exist.
    // Replaces: py::cast(new T(args...), py::return_value_policy::take_ownership).
    template <class T, class... A>
    py::object NewObject(A&&... args)
    {
        ClassRecordPtr record = RegisteredClass<T>();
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

    // The Python callable that `function` was made from, when the library made it from one (a
    // Python callable passed where a std::function is taken); a null object otherwise.
    // Replaces: py::cast(function), which wraps even such a function in a new Python function
    // that converts its arguments back and forth.
    template <class R, class... Args>
    py::object PythonCallableOf(const std::function<R(Args...)>& function)
    {
#ifdef PYBIND11_HAS_TYPE_CASTER_STD_FUNCTION_SPECIALIZATIONS
        using FromPython = py::detail::type_caster_std_function_specializations::func_wrapper<R, Args...>;
        if (const FromPython* stored = function.template target<FromPython>())
            return stored->hfunc.f;
#endif
        return py::object();
    }

    // Sets up the library's process-wide state, before the module is made.
    // Replaces: the first step of PYBIND11_MODULE (PYBIND11_ENSURE_INTERNALS_READY), whose entry
    // the module defines itself to check the interpreter's version first.
    inline void SetUpLibrary() { py::detail::get_internals(); }

    // Whether T is one of the stream or frame classes (the rows of StreamKinds.h), which convert
    // through their kept class record (below).
    template <class T>
    inline constexpr bool kCachedRecord = false;
#define ZEL_CACHED_RECORD(Class, ...)                                                                      \
    template <>                                                                                            \
    inline constexpr bool kCachedRecord<Class> = true;
    ZEL_STREAM_KINDS(ZEL_CACHED_RECORD)
    ZEL_FRAME_KINDS(ZEL_CACHED_RECORD)
#undef ZEL_CACHED_RECORD

    // The containers (ContainersPy.h): the library's vector and map bindings, taken apart.

    // Whether the library converts T as a bound class (an object of T's Python class, which may
    // view C++ memory) rather than into a value of Python's own.
    // Replaces: py::type::of<T>(), which answers the same at run time, raising for a type that is
    // not a bound class.
    template <class T>
    inline constexpr bool kConvertsAsClass =
        std::is_base_of_v<py::detail::type_caster_generic, py::detail::make_caster<T>>;

    // The name the library gives T in signatures: "int", "str", "list[list[int]]".
    // Replaces: py::type_id<T>(), which gives the C++ name.
    template <class T>
    const char* SignatureName()
    {
        return py::detail::make_caster<T>::name.text;
    }

    // Whether two values of T compare with ==, as the library's vector binding decides it
    // ("count", "remove", "__contains__", "__eq__").
    // Replaces: py::bind_vector's own test, which it makes before defining those.
    template <class T>
    inline constexpr bool kIsComparable = py::detail::is_comparable<T>::value;

    // The library's table of the live objects of bound classes, by the address of their value.
    // Replaces: nothing public; py::cast of a pointer searches it for an object of that value.
    inline const auto& RegisteredObjects() { return py::detail::get_internals().registered_instances; }

    // The members of the library's vector binding that the containers keep as it makes them, in
    // its order: the copy constructor, == and !=, "count", "remove" and "__contains__", "__repr__",
    // and the modifiers (construction from an iterable, "append" to "pop", reading a slice,
    // assignment and deletion by index and slice).
    // Replaces: py::bind_vector<Vector>(scope, name), which also registers the class (the module
    // registers every class before any member) and defines the accessor and the iterator (the
    // containers have their own).
    template <class Vector, class Class>
    void DefVectorMembers(Class& cls, const std::string& name)
    {
        py::detail::vector_if_copy_constructible<Vector, Class>(cls);
        py::detail::vector_if_equal_operator<Vector, Class>(cls);
        py::detail::vector_if_insertion_operator<Vector, Class>(cls, name);
        py::detail::vector_modifiers<Vector, Class>(cls);
    }

    // The map binding's "__repr__" (where keys and values print) and its "__setitem__", as the
    // library makes them.
    // Replaces: py::bind_map<Map>(scope, name), as for the vectors.
    template <class Map, class Class>
    void DefMapRepr(Class& cls, const std::string& name)
    {
        py::detail::map_if_insertion_operator<Map, Class>(cls, name);
    }
    template <class Map, class Class>
    void DefMapAssignment(Class& cls)
    {
        py::detail::map_assignment<Map, Class>(cls);
    }

    // The classes of the views that a map's keys(), values() and items() return, and the views of
    // one map type.
    // Replaces: the classes that py::bind_map registers with the first map it binds.
    using KeysView = py::detail::keys_view;
    using ValuesView = py::detail::values_view;
    using ItemsView = py::detail::items_view;
    template <class Map>
    using KeysViewOf = py::detail::KeysViewImpl<Map>;
    template <class Map>
    using ValuesViewOf = py::detail::ValuesViewImpl<Map>;
    template <class Map>
    using ItemsViewOf = py::detail::ItemsViewImpl<Map>;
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

    // The stream and frame classes convert through their class record looked up once: the
    // library's own conversion looks the record up by the C++ type for every `self`, every
    // argument and every result, and each look-up first misses in the module's table of local
    // classes (the containers) before it finds the class in the shared one. The same loading, the
    // same policies, copy and move constructors; a result whose dynamic type is another class goes
    // the library's own way, which finds the record of that class.
    // Replaces: the library's conversion of a bound class, type_caster_base<T>.
    template <typename T>
    class type_caster<T, enable_if_t<ZelPy::Internals::kCachedRecord<T>>> : public type_caster_generic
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

        type_caster() : type_caster_generic(ZelPy::Internals::ClassRecord<T>()) { cpptype = &typeid(T); }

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
            const type_info* record = ZelPy::Internals::ClassRecord<T>();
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
