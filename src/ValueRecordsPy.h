// The module's own value records: points, regions of interest and the alternate-projector
// setting. Each is laid out as, or derives from, an SDK type so it can be handed to the SDK and
// built from the SDK's values by copying.
#pragma once

#include <cstdint>

#include "ZelRecords.h"

// A 2-D integer point; Python reads and writes its coordinates as unsigned 32-bit values.
class CPoint2DPy : public ZelDev::CPoint2D
{
public:
    CPoint2DPy() = default;
    CPoint2DPy(uint32_t x, uint32_t y);
    CPoint2DPy(const ZelDev::CPoint2D& point);

    uint32_t GetX() const;
    uint32_t GetY() const;
    void SetX(uint32_t x);
    void SetY(uint32_t y);
};

class CPoint2DFloatPy : public ZelDev::CPoint<float, 2>
{
public:
    CPoint2DFloatPy() = default;
    CPoint2DFloatPy(float x, float y);
};

// Orders 16-bit coordinates; the comparison of the 16-bit 3-D points.
struct LessFunctorShort
{
    bool operator()(int16_t a, int16_t b) const { return a < b; }
};

template <typename T, typename Less>
class CPoint3DPy : public ZelDev::CPoint<T, 3, Less>
{
public:
    CPoint3DPy() = default;
    CPoint3DPy(T x, T y, T z) : ZelDev::CPoint<T, 3, Less>(x, y, z) {}
    // A copy of an SDK point of the same element type, whatever its comparison.
    template <typename OtherLess>
    CPoint3DPy(const ZelDev::CPoint<T, 3, OtherLess>& point) : ZelDev::CPoint<T, 3, Less>(point.X(), point.Y(), point.Z())
    {
    }
};

using CPoint3DFloatPy = CPoint3DPy<float, ZelDev::LessFunctorFloat>;
using CPoint3DShortPy = CPoint3DPy<int16_t, LessFunctorShort>;

// A coloured 3-D point.
class C3DRGBPy : public CPoint3DFloatPy
{
public:
    C3DRGBPy() = default;
    C3DRGBPy(float x, float y, float z, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    uint8_t A = 0;
};

class CROIParamsPy : public ZelDev::CROIParams
{
public:
    CROIParamsPy() = default;
    // The region from its top, left, bottom and right edges.
    CROIParamsPy(uint32_t top, uint32_t left, uint32_t bottom, uint32_t right);
};

class CSensorControlROIParamsPy : public ZelDev::CSensorControlROIParams
{
public:
    CSensorControlROIParamsPy() = default;
    CSensorControlROIParamsPy(const ZelDev::CSensorControlROIParams& params);
};

class CAlternateProjectorModePy
{
public:
    bool AlternateModeEnable = false;
    uint32_t NumFramesPattern = 0;
    uint32_t NumFramesFlood = 0;
};
