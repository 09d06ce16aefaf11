// The 27 map and vector types that cross into Python as containers of their own instead of
// being converted to dict or list copies. Every binding source includes this header, so that
// each of these types is the same opaque class wherever it is taken or returned: an operation
// that fills one fills the caller's object, and a container field of a record reads as a view.
#pragma once

#include <map>
#include <string>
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

namespace pybind11::detail
{
    // A plane of 32-bit values (the element of "Vector3Dim32bit") converts to and from a nested
    // list of ints. Its rows are std::vector<unsigned int>, which is the opaque "VectorUint"
    // everywhere else; here they stay plain lists like the rows of the 8- and 16-bit planes.
    template <>
    class type_caster<std::vector<std::vector<unsigned int>>>
    {
        using Row = std::vector<unsigned int>;
        using Plane = std::vector<Row>;

        static bool IsSequence(handle h)
        {
            return isinstance<sequence>(h) && !isinstance<bytes>(h) && !isinstance<str>(h);
        }

    public:
        PYBIND11_TYPE_CASTER(Plane, const_name("list[list[int]]"));

        bool load(handle src, bool convert)
        {
            if (!IsSequence(src))
                return false;
            Plane plane;
            for (handle rowObject : reinterpret_borrow<sequence>(src))
            {
                if (!IsSequence(rowObject))
                    return false;
                Row row;
                for (handle item : reinterpret_borrow<sequence>(rowObject))
                {
                    make_caster<unsigned int> element;
                    if (!element.load(item, convert))
                        return false;
                    row.push_back(cast_op<unsigned int>(element));
                }
                plane.push_back(std::move(row));
            }
            value = std::move(plane);
            return true;
        }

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
}
