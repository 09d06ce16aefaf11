// Shared definitions of the device SDK.
#pragma once

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "ZelEnums.h"
#include "ZelError.h"

namespace ZelDev
{
    // Orders values of T; the default for points.
    template <typename T>
    struct DefaultLessFunctor
    {
        bool operator()(const T& a, const T& b) const { return a < b; }
    };

    // Orders floats, treating values closer than a small tolerance as equal.
    struct LessFunctorFloat
    {
        bool operator()(float a, float b) const { return a < b && std::fabs(a - b) > 1e-6f; }
    };

    // A point of Dim coordinates of type T. Less names the comparison of coordinates that ordered
    // containers of points use.
    template <typename T, std::size_t Dim, typename Less = DefaultLessFunctor<T>>
    class CPoint
    {
    public:
        CPoint() : mElements{} {}

        template <std::size_t D = Dim, typename = std::enable_if_t<D == 2>>
        CPoint(T x, T y) : mElements{x, y}
        {
        }

        template <std::size_t D = Dim, typename = std::enable_if_t<D == 3>>
        CPoint(T x, T y, T z) : mElements{x, y, z}
        {
        }

        T operator[](std::size_t index) const
        {
            assert(Dim > index && "Dim > index");
            return mElements[index];
        }

        T X() const { return (*this)[0]; }
        T Y() const { return (*this)[1]; }
        T Z() const { return (*this)[2]; }

    private:
        T mElements[Dim];
    };

    // The integer 2-D point of regions and channel sizes.
    using CPoint2D = CPoint<int32_t, 2>;
}
