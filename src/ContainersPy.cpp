#include "ContainersPy.h"

#include <set>
#include <sstream>
#include <string>

#include "Registration.h"

namespace
{
    std::set<std::string> AttributeNames(const py::module_& m)
    {
        std::set<std::string> names;
        for (const auto& item : py::reinterpret_borrow<py::dict>(m.attr("__dict__")))
            names.insert(py::str(item.first));
        return names;
    }

    // The map binding adds helper classes for the key, value and item views of maps to the
    // module (with the first map bound). They are no attributes of the module, but must stay
    // alive: the maps' keys(), values() and items() return their instances, and the binding
    // library forgets a class once its class object is gone. Like every bound class they then
    // live as long as the process.
    template <typename Map>
    void BindMap(py::module_& m, const char* name)
    {
        const std::set<std::string> before = AttributeNames(m);
        py::bind_map<Map>(m, name);
        for (const std::string& added : AttributeNames(m))
        {
            if (added == name || before.count(added) != 0)
                continue;
            py::object(m.attr(added.c_str())).release();
            py::delattr(m, added.c_str());
        }
    }

    // Signed bytes read as numbers in the text form; the default would print them as characters.
    void BindVectorChar(py::module_& m, const char* name)
    {
        auto cls = py::bind_vector<ZelPy::VectorChar>(m, name);
        const std::string prefix = name;
        cls.attr("__repr__") = py::cpp_function(
            [prefix](const ZelPy::VectorChar& v) {
                std::ostringstream text;
                text << prefix << '[';
                for (size_t i = 0; i < v.size(); ++i)
                    text << (i ? ", " : "") << static_cast<int>(v[i]);
                text << ']';
                return text.str();
            },
            py::name("__repr__"), py::is_method(cls));
    }
}

void BindContainers(py::module_& m)
{
    BindMap<ZelPy::MapUintPoint>(m, "MapUintPoint");
    BindMap<ZelPy::MapEntitiesIDVersion>(m, "MapEntitiesIDVersion");
    BindMap<ZelPy::MapImuTypePoint3D>(m, "MapImuTypePoint3D");
    BindMap<ZelPy::MapUintString>(m, "MapUintString");
    BindMap<ZelPy::MapUintChannelControl>(m, "MapUintChannelControl");
    BindMap<ZelPy::MapImuTypePairFloatFloat>(m, "MapImuTypePairFloatFloat");
    BindMap<ZelPy::MapUintHwChannel>(m, "MapUintHwChannel");
    BindMap<ZelPy::MapUintSensorParams>(m, "MapUintSensorParams");
    BindMap<ZelPy::MapStringInjectorParams>(m, "MapStringInjectorParams");
    // "MapIntCalibrationOneSensor" (comes with the calibration records)

    py::bind_vector<ZelPy::VectorROIParams>(m, "VectorROIParams");
    // "VectorFeaturesTrackingParsedData" (comes with the features-tracking stream)
    // "VectorFeaturesTrackingProcessedData" (comes with the features-tracking stream)
    // "VectorRecognizedFaces" (comes with the CNN application stream)
    // "VectorDetectedObject" (comes with the CNN application stream)
    py::bind_vector<ZelPy::VectorString>(m, "VectorString");
    py::bind_vector<ZelPy::VectorUint>(m, "VectorUint");
    // "VectorHistogramROI" (comes with the histogram stream)
    py::bind_vector<ZelPy::Vector3Dim8bit>(m, "Vector3Dim8bit>");
    py::bind_vector<ZelPy::Vector3Dim16bit>(m, "Vector3Dim16bit");
    py::bind_vector<ZelPy::Vector3Dim32bit>(m, "Vector3Dim32bit");
    py::bind_vector<ZelPy::VectorPCL3DShort>(m, "VectorPCL3DShort>");
    py::bind_vector<ZelPy::VectorPCL3DFloat>(m, "VectorPCL3DFloat");
    py::bind_vector<ZelPy::VectorPCL3DFloatRGB>(m, "VectorPCL3DFloatRGB");
    py::bind_vector<ZelPy::VectorDouble>(m, "VectorDouble");
    BindVectorChar(m, "VectorChar");
    py::bind_vector<ZelPy::VectorImageFormat>(m, "VectorImageFormat");
}
