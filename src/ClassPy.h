// The registration class of every class the module binds.
//
// The binding library calls a method given as a member-function pointer through a pointer to
// the object, and loads a Python None as a null pointer: `DepthS.Stop(None)` would call the
// method on no object. Class<T> registers every member-function pointer through a function
// taking the object by reference instead; the library refuses a None there and tries the next
// overload, so a call on anything that is not a T ends in TypeError. The signature in the
// docstrings is the same, and every registration returns Class&, so chained registrations keep
// going through it.
//
// The library's constructor of a base class, called on an object of a derived class
// (`BaseF.__init__(ImageF())`), looks for the base's value in an object that has none and
// aborts the process. Registering a derived class therefore puts a check before the constructor
// of each of its bases (ClassDetail::GuardConstructor), once every member is registered
// (GuardBaseConstructors).
//
// An object whose constructor never ran (`Cls.__new__(Cls)`) has no value: every class registered
// here refuses it with TypeError wherever it is passed (Internals::RefuseObjectsNeverConstructed).
//
// The module registers every class before any member, so that every signature names the Python
// classes of its types: Class<T, ...>(scope, name) registers the class, Class<T, ...>::Of() wraps
// the class registered for T to add its members.
#pragma once

#include "BindingInternals.h"

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ZelPy
{
    namespace py = pybind11;

    namespace ClassDetail
    {
        // The object parameter and the signature of a member function of T or of one of its
        // bases. Other qualified forms have no specialisation, so they do not compile.
        template <class T, class Method>
        struct MethodOf;

        template <class T, class R, class C, class... A>
        struct MethodOf<T, R (C::*)(A...)>
        {
            using Self = T&;
            using Signature = R(A...);
        };

        template <class T, class R, class C, class... A>
        struct MethodOf<T, R (C::*)(A...) const>
        {
            using Self = const T&;
            using Signature = R(A...);
        };

        template <class Self, class Method, class R, class... A>
        auto ThroughReference(Method method, R (*)(A...))
        {
            return [method](Self self, A... args) -> R { return (self.*method)(std::forward<A>(args)...); };
        }

        // A member-function pointer as a function taking the object by reference; anything
        // else unchanged.
        template <class T, class F>
        decltype(auto) Adapt(F&& f)
        {
            using Method = std::decay_t<F>;
            if constexpr (std::is_member_function_pointer_v<Method>)
            {
                using Of = MethodOf<T, Method>;
                return ThroughReference<typename Of::Self>(f, static_cast<typename Of::Signature*>(nullptr));
            }
            else
                return std::forward<F>(f);
        }

        // A constructor that first checks that `self` holds a value of its class, and then
        // calls the library's constructor. It is not registered through the library, which
        // would treat a function named "__init__" as a constructor and look for the value
        // before the check. It lives as long as the process, like the class.
        struct CheckedConstructor
        {
            py::object constructor;
            Internals::KeptClassRecord info;
            std::string doc;
            PyMethodDef method;
        };

        inline PyObject* CallCheckedConstructor(PyObject* capsule, PyObject* args, PyObject* kwargs)
        {
            const auto* checked = static_cast<const CheckedConstructor*>(PyCapsule_GetPointer(capsule, nullptr));
            if (!checked)
                return nullptr;
            try
            {
                bool holds = false;
                if (PyTuple_GET_SIZE(args) > 0)
                    holds = Internals::HoldsValueOf(PyTuple_GET_ITEM(args, 0), checked->info);
                if (!holds)
                {
                    PyErr_SetString(PyExc_TypeError, "__init__(self, ...) called with invalid or missing `self` argument");
                    return nullptr;
                }
            }
            catch (const std::exception& e)
            {
                ZelPy::SetError(PyExc_RuntimeError, e.what());
                return nullptr;
            }
            return PyObject_Call(checked->constructor.ptr(), args, kwargs);
        }

        // Replaces the constructor of the class `type` (all its overloads, registered by now)
        // with a CheckedConstructor around it, keeping its docstring. A class is guarded once,
        // however many classes derive from it.
        inline void GuardConstructor(py::handle type)
        {
            static std::unordered_set<PyObject*> guarded;
            if (!guarded.insert(type.ptr()).second)
                return;
            const auto attributes =
                py::reinterpret_borrow<py::dict>(reinterpret_cast<PyTypeObject*>(type.ptr())->tp_dict);
            if (!attributes.contains("__init__") || !PyInstanceMethod_Check(attributes["__init__"].ptr()))
                return;
            auto* checked = new CheckedConstructor{
                py::reinterpret_borrow<py::object>(PyInstanceMethod_GET_FUNCTION(attributes["__init__"].ptr())),
                Internals::ClassRecordOf(type), std::string(), PyMethodDef{}};
            const py::object doc = checked->constructor.attr("__doc__");
            if (!doc.is_none())
                checked->doc = doc.cast<std::string>();
            checked->method = PyMethodDef{"__init__", reinterpret_cast<PyCFunction>(
                                                          reinterpret_cast<void (*)()>(&CallCheckedConstructor)),
                                          METH_VARARGS | METH_KEYWORDS,
                                          checked->doc.empty() ? nullptr : checked->doc.c_str()};
            const py::capsule owner(static_cast<void*>(checked));
            const auto function = py::reinterpret_steal<py::object>(PyCFunction_New(&checked->method, owner.ptr()));
            if (!function)
                throw py::error_already_set();
            const auto method = py::reinterpret_steal<py::object>(PyInstanceMethod_New(function.ptr()));
            if (!method)
                throw py::error_already_set();
            py::setattr(type, "__init__", method);
        }

        // Whether a class derives from std::enable_shared_from_this (the library sets up its
        // holder otherwise).
        template <class U>
        std::true_type SharesFromThis(const std::enable_shared_from_this<U>*);
        std::false_type SharesFromThis(const void*);

        // The base classes whose constructors are guarded once their members are registered.
        inline std::vector<py::handle>& BasesToGuard()
        {
            static std::vector<py::handle> bases;
            return bases;
        }
    }

    // Guards the constructors of the base classes of every class registered so far. Called once
    // every member of the module is registered.
    inline void GuardBaseConstructors()
    {
        for (const py::handle base : ClassDetail::BasesToGuard())
            ClassDetail::GuardConstructor(base);
        ClassDetail::BasesToGuard().clear();
    }

    template <class T, class... Options>
    class Class : public py::class_<T, Options...>
    {
        using Base = py::class_<T, Options...>;

    public:
        // Registers the class.
        template <class... Extra>
        Class(py::handle scope, const char* name, const Extra&... extra) : Base(scope, name, extra...)
        {
            Internals::RefuseObjectsNeverConstructed<T>();
            (GuardBase<Options>(), ...);
            if constexpr (kDefaultHolder)
                Internals::SetUpObjectsWithKeptRecord<T, Holder>();
        }

        // The class registered for T, to add members to.
        static Class Of() { return Class(py::type::of<T>()); }

        template <class Func, class... Extra>
        Class& def(const char* name, Func&& f, const Extra&... extra)
        {
            Base::def(name, ClassDetail::Adapt<T>(std::forward<Func>(f)), extra...);
            return *this;
        }

        // Constructors, pickling and operators.
        template <class Init, class... Extra, std::enable_if_t<!std::is_convertible_v<Init, const char*>, int> = 0>
        Class& def(Init&& init, const Extra&... extra)
        {
            Base::def(std::forward<Init>(init), extra...);
            return *this;
        }

        template <class Getter, class... Extra>
        Class& def_property_readonly(const char* name, const Getter& fget, const Extra&... extra)
        {
            Base::def_property_readonly(name, ClassDetail::Adapt<T>(fget), extra...);
            return *this;
        }

        template <class Getter, class Setter, class... Extra>
        Class& def_property(const char* name, const Getter& fget, const Setter& fset, const Extra&... extra)
        {
            Base::def_property(name, ClassDetail::Adapt<T>(fget), ClassDetail::Adapt<T>(fset), extra...);
            return *this;
        }

        // The forms that take no member-function pointer (the data-member forms already go
        // through a reference), returning Class& for the chain.
#define ZEL_CLASS_FORWARD(Name)                                                                            \
    template <class... Args>                                                                               \
    Class& Name(Args&&... args)                                                                            \
    {                                                                                                      \
        Base::Name(std::forward<Args>(args)...);                                                           \
        return *this;                                                                                      \
    }
        ZEL_CLASS_FORWARD(def_static)
        ZEL_CLASS_FORWARD(def_cast)
        ZEL_CLASS_FORWARD(def_buffer)
        ZEL_CLASS_FORWARD(def_readwrite)
        ZEL_CLASS_FORWARD(def_readonly)
        ZEL_CLASS_FORWARD(def_readwrite_static)
        ZEL_CLASS_FORWARD(def_readonly_static)
        ZEL_CLASS_FORWARD(def_property_readonly_static)
        ZEL_CLASS_FORWARD(def_property_static)
#undef ZEL_CLASS_FORWARD

    private:
        explicit Class(py::handle type) : Base(type, py::object::borrowed_t{}) {}

        using Holder = typename Base::holder_type;
        static constexpr bool kDefaultHolder =
            std::is_same_v<Holder, std::unique_ptr<T>> &&
            !decltype(ClassDetail::SharesFromThis(std::declval<T*>()))::value;

        template <class Option>
        static void GuardBase()
        {
            if constexpr (std::is_class_v<Option> && std::is_base_of_v<Option, T>)
                ClassDetail::BasesToGuard().push_back(py::type::of<Option>());
        }
    };
}
