/*
 * Builds the Python classes of the module's value records and defines the out-of-line members of
 * their C++ types. The unsigned coordinates of the integer point pass through the signed SDK point
 * and back. Region corners are exposed as whole points that are copied in and out, and the float
 * and coloured points get read-only coordinates. InitValueRecords runs every Define step in turn.
 */
#include "BindingInternals.h"

#include "ValueRecordsPy.h"

#include "Registration.h"

namespace
{
    // Values above 2147483647 become negative here: 4294967295 gives -1. GetX and GetY cast back,
    // so Python reads 4294967295 again.
    int32_t AsCoordinate(uint32_t value) { return static_cast<int32_t>(value); }

    // The read-write corner properties of the two region records: a corner reads as a new
    // "Point2D" and is written by copying the given point into the region.
    template <typename Class, typename Region>
    void BindCorners(Class& cls)
    {
        // Each getter returns a fresh point, so changing the x of what ROITopLeft returned leaves
        // the region unchanged; the point must be assigned back through the setter.
        cls.def_property(
               "ROITopLeft", [](const Region& r) { return CPoint2DPy(r.TopLeft); },
               [](Region& r, const CPoint2DPy& p) { r.TopLeft = p; })
            .def_property(
                "ROIBottomRight", [](const Region& r) { return CPoint2DPy(r.BottomRight); },
                [](Region& r, const CPoint2DPy& p) { r.BottomRight = p; });
    }

    // Point names the type whose X, Y and Z are bound, while Class is deduced from the argument.
    template <typename Point, typename Class>
    void BindCoordinates(Class& cls)
    {
        cls.def_property_readonly("X", &Point::X).def_property_readonly("Y", &Point::Y).def_property_readonly("Z", &Point::Z);
    }
}

CPoint2DPy::CPoint2DPy(uint32_t x, uint32_t y) : ZelDev::CPoint2D(AsCoordinate(x), AsCoordinate(y)) {}
CPoint2DPy::CPoint2DPy(const ZelDev::CPoint2D& point) : ZelDev::CPoint2D(point) {}

uint32_t CPoint2DPy::GetX() const { return static_cast<uint32_t>(X()); }
uint32_t CPoint2DPy::GetY() const { return static_cast<uint32_t>(Y()); }
// The whole point is rebuilt and keeps the other coordinate: (3, 4) with SetX(7) becomes (7, 4).
void CPoint2DPy::SetX(uint32_t x) { *this = CPoint2DPy(x, GetY()); }
void CPoint2DPy::SetY(uint32_t y) { *this = CPoint2DPy(GetX(), y); }

CPoint2DFloatPy::CPoint2DFloatPy(float x, float y) : ZelDev::CPoint<float, 2>(x, y) {}

C3DRGBPy::C3DRGBPy(float x, float y, float z, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    : CPoint3DFloatPy(x, y, z), R(r), G(g), B(b), A(a)
{
}

CROIParamsPy::CROIParamsPy(uint32_t top, uint32_t left, uint32_t bottom, uint32_t right)
{
    // The edges map to corners as x = left and y = top: CROIParamsPy(10, 20, 110, 220) gives
    // TopLeft (20, 10) and BottomRight (220, 110).
    TopLeft = CPoint2DPy(left, top);
    BottomRight = CPoint2DPy(right, bottom);
}

CSensorControlROIParamsPy::CSensorControlROIParamsPy(const ZelDev::CSensorControlROIParams& params)
    : ZelDev::CSensorControlROIParams(params)
{
}

// The integer point has lower-case, read-write x and y, while the float points expose upper-case,
// read-only X and Y.
static void DefinePoint2D()
{
    ZelPy::Class<CPoint2DPy>::Of()
        .def(py::init<>())
        .def(py::init<uint32_t, uint32_t>())
        .def(py::init<const CPoint2DPy&>())
        .def_property("x", &CPoint2DPy::GetX, &CPoint2DPy::SetX)
        .def_property("y", &CPoint2DPy::GetY, &CPoint2DPy::SetY);
}

static void DefinePoint2DFloat()
{
    ZelPy::Class<CPoint2DFloatPy>::Of()
        .def(py::init<>())
        .def(py::init<float, float>())
        .def(py::init<const CPoint2DFloatPy&>())
        .def_property_readonly("X", &CPoint2DFloatPy::X)
        .def_property_readonly("Y", &CPoint2DFloatPy::Y);
}

static void DefinePoint3DFloat()
{
    auto cls = ZelPy::Class<CPoint3DFloatPy>::Of();
    cls.def(py::init<>()).def(py::init<float, float, float>()).def(py::init<const CPoint3DFloatPy&>());
    BindCoordinates<CPoint3DFloatPy>(cls);
}

static void DefinePoint3DRGB()
{
    auto cls = ZelPy::Class<C3DRGBPy, CPoint3DFloatPy>::Of();
    cls.def(py::init<>()).def(py::init<float, float, float, uint8_t, uint8_t, uint8_t, uint8_t>());
    BindCoordinates<C3DRGBPy>(cls);
    // The colour channels are set only through the constructor; Python can only read them.
    cls.def_readonly("R", &C3DRGBPy::R)
        .def_readonly("G", &C3DRGBPy::G)
        .def_readonly("B", &C3DRGBPy::B)
        .def_readonly("A", &C3DRGBPy::A);
}

static void DefineROIParams()
{
    auto cls = ZelPy::Class<CROIParamsPy>::Of();
    cls.def(py::init<>()).def(py::init<uint32_t, uint32_t, uint32_t, uint32_t>());
    BindCorners<decltype(cls), CROIParamsPy>(cls);
}

static void DefineSensorControlROIParams()
{
    auto cls = ZelPy::Class<CSensorControlROIParamsPy>::Of();
    // From Python this record can only be built empty; UseROI and both corners are then set one at
    // a time.
    cls.def(py::init<>()).def_readwrite("UseROI", &CSensorControlROIParamsPy::UseROI);
    BindCorners<decltype(cls), CSensorControlROIParamsPy>(cls);
}

static void DefineAlternateProjectorMode()
{
    ZelPy::Class<CAlternateProjectorModePy>::Of()
        .def(py::init<>())
        .def(py::init([](bool enable, uint32_t pattern, uint32_t flood) {
            // The record has no constructor of its own, so the braced values fill its members in
            // declaration order: enable, pattern, flood.
            return CAlternateProjectorModePy{enable, pattern, flood};
        }))
        .def_readwrite("AlternateModeEnable", &CAlternateProjectorModePy::AlternateModeEnable)
        .def_readwrite("NumFramesPattern", &CAlternateProjectorModePy::NumFramesPattern)
        .def_readwrite("NumFramesFlood", &CAlternateProjectorModePy::NumFramesFlood);
}

void InitValueRecords(py::module_&)
{
    DefinePoint2D();
    DefinePoint2DFloat();
    DefinePoint3DFloat();
    DefinePoint3DRGB();
    DefineROIParams();
    DefineSensorControlROIParams();
    DefineAlternateProjectorMode();
}
