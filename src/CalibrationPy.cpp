/*
 * Exposes the SDK's calibration records to Python as record classes with read-only properties.
 * Each property reads one SDK field through Present, which returns plain values as they are, fixed
 * arrays as lists and sub-records as new objects of the matching record class. ClearUnset gives
 * the numeric fields of a record tree a known zero value. The calibration object keeps a cache of
 * per-sensor wrappers that Sensors() re-syncs with the SDK map on every read. InitCalibration
 * registers each record class before any class whose property returns it.
 */
#include "BindingInternals.h"

#include "CalibrationPy.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "Registration.h"

namespace
{
    using Calibration = ZelDev::CCalibrationData;
    using OneSensor = Calibration::COneSensorData;
    using Camera = OneSensor::CCameraData;
    using Intrinsic = Camera::CIntrinsicData;
    using Extrinsic = Camera::CExtrinsicData;
    using ImuIntrinsic = Calibration::CImuIntrinsicData;
    using ImuTemperature = Calibration::CImuTemperatureData;
    using Imu = Calibration::CImuData;

    // Fills a number or an array of numbers of any depth with zero bytes; the static_assert keeps
    // it off anything holding strings, vectors or other members that memset would corrupt.
    template <typename Numbers>
    void Zero(Numbers& numbers)
    {
        static_assert(std::is_arithmetic_v<std::remove_all_extents_t<Numbers>>, "numbers only");
        std::memset(&numbers, 0, sizeof(numbers));
    }

    // What a property hands to Python: plain values as they are (vectors as new "VectorDouble"
    // copies), fixed arrays as lists (nested for matrices), SDK sub-records as new record objects.
    template <typename T>
    T Present(const T& value)
    {
        return value;
    }

    // Presents element by element, so a T[3][3] matrix becomes an array of three arrays of three,
    // which the binding library hands over as nested lists.
    template <typename T, std::size_t N>
    auto Present(const T (&values)[N])
    {
        std::array<decltype(Present(values[0])), N> list;
        for (std::size_t i = 0; i < N; ++i)
            list[i] = Present(values[i]);
        return list;
    }

    // Each SDK sub-record presents as its wrapper built from it, which is why a property can
    // return an object of another record class.
    CCalibrationCameraIntrinsicDataPy Present(const Intrinsic& record) { return {record}; }
    CCalibrationCameraExtrinsicDataPy Present(const Extrinsic& record) { return {record}; }
    CCalibrationCameraDataPy Present(const Camera& record) { return {record}; }
    CCalibrationImuIntrinsicDataPy Present(const ImuIntrinsic& record) { return {record}; }
    CalibrImuTemperatureDataPy Present(const ImuTemperature& record) { return {record}; }

    // Registers read-only properties, each a name followed by the SDK record's member it presents.
    template <typename Class>
    void Properties(Class&)
    {
    }

    // Takes one name and member pointer per step and recurses until the empty overload ends it.
    // record.*field requires the registered Wrapper to have the SDK record's member, so pairing a
    // class with a member of an unrelated record does not compile.
    template <typename Class, typename Record, typename Field, typename... More>
    void Properties(Class& cls, const char* name, Field Record::*field, More... more)
    {
        using Wrapper = typename Class::type;
        cls.def_property_readonly(name, [field](const Wrapper& record) { return Present(record.*field); });
        Properties(cls, more...);
    }

    // A record class with its constructor without arguments (the SDK record's defaults).
    template <typename Wrapper>
    ZelPy::Class<Wrapper> RecordClass()
    {
        auto cls = ZelPy::Class<Wrapper>::Of();
        cls.def(py::init<>());
        return cls;
    }
}

namespace ZelPy
{
    // Zeroes focal length, optical center and Alpha and sets Model to the spline model; Valid,
    // LensDistortion and Rc keep whatever they held.
    void ClearUnset(Intrinsic& record)
    {
        Zero(record.FocalLength);
        Zero(record.OpticalCenter);
        record.Alpha = 0.0;
        record.Model = ZelDev::eCameraModelSpline;
    }

    void ClearUnset(Extrinsic& record)
    {
        Zero(record.Translation);
        Zero(record.Rotation);
    }

    // Clears both camera records and the resolution; PixelSize and Valid are left as they are.
    void ClearUnset(Camera& record)
    {
        ClearUnset(record.Intrinsic);
        ClearUnset(record.Extrinsic);
        Zero(record.Resolution);
    }

    void ClearUnset(OneSensor& record)
    {
        ClearUnset(record.RealCamera);
        ClearUnset(record.VirtualCamera);
    }

    void ClearUnset(ImuIntrinsic& record)
    {
        Zero(record.Misalignment);
        Zero(record.Scale);
        Zero(record.Bias);
        Zero(record.Noise);
    }

    // Nothing here is cleared, and the Imu overload does not call this for its temperature
    // records.
    void ClearUnset(ImuTemperature&) {}

    // AccelerometerTemperature, GyroscopeTemperature and ExtrinsicValid are left untouched.
    void ClearUnset(Imu& record)
    {
        ClearUnset(record.Accelerometer);
        ClearUnset(record.Gyroscope);
        Zero(record.Extrinsic);
    }
}

// Only the IMU part is cleared here.
CCalibrationDataPy::CCalibrationDataPy() { ZelPy::ClearUnset(mCalibrationData.Imu); }

std::string CCalibrationDataPy::Version() const { return mCalibrationData.Version; }

// Example: with cached sensors {0, 1} and SDK sensors {1, 2}, sensor 0 moves to mRetired, 1 is
// refreshed in place and 2 is created. If 0 appears again later, its old node returns, so a Python
// object still holding sensor 0 sees the new values.
const CCalibrationDataPy::SensorMap& CCalibrationDataPy::Sensors()
{
    const auto& current = mCalibrationData.Sensors;
    // Moving a node between the two maps keeps the entry where it is in memory.
    for (auto entry = mSensors.begin(); entry != mSensors.end();)
    {
        // Taken before extract, which invalidates `entry`.
        const auto next = std::next(entry);
        if (current.count(entry->first) == 0)
            mRetired.insert(mSensors.extract(entry));
        entry = next;
    }
    for (const auto& [number, sensor] : current)
    {
        auto entry = mSensors.find(number);
        if (entry == mSensors.end())
        {
            auto retired = mRetired.extract(number);
            // A number seen for the first time gets a default-constructed wrapper.
            entry = retired ? mSensors.insert(std::move(retired)).position : mSensors.try_emplace(number).first;
        }
        // Overwrites only the SDK part of the wrapper, so the wrapper object and its address
        // survive every refresh.
        static_cast<OneSensor&>(entry->second) = sensor;
    }
    return mSensors;
}

// A copy; changing the returned map does not reach the SDK record.
CCalibrationDataPy::BaselineMap CCalibrationDataPy::Baselines() const { return mCalibrationData.Baselines; }

// A new IMU wrapper on every read.
CCalibrationImuDataPy CCalibrationDataPy::Imu() const { return CCalibrationImuDataPy(mCalibrationData.Imu); }

double CCalibrationDataPy::GetBaseline(int first, int second) const { return mCalibrationData.GetBaseline(first, second); }

// Gives writable access to the SDK record; cached sensor wrappers pick up changes at the next
// Sensors() read.
ZelDev::CCalibrationData& CCalibrationDataPy::Record() { return mCalibrationData; }

static void DefineCalibrIntrinsicData()
{
    auto cls = ZelPy::Class<CCalibrationCameraIntrinsicDataPy>::Of();
    cls.def(py::init<>());
    Properties(cls, "Valid", &Intrinsic::Valid, "FocalLength", &Intrinsic::FocalLength, "OpticalCenter",
               &Intrinsic::OpticalCenter, "LensDistortion", &Intrinsic::LensDistortion, "Alpha", &Intrinsic::Alpha,
               "Model", &Intrinsic::Model, "Rc", &Intrinsic::Rc);
}

static void DefineCalibrExtrinsicData()
{
    auto cls = RecordClass<CCalibrationCameraExtrinsicDataPy>();
    Properties(cls, "Valid", &Extrinsic::Valid, "Translation", &Extrinsic::Translation, "Rotation", &Extrinsic::Rotation);
}

static void DefineCalibrCameraData()
{
    auto cls = RecordClass<CCalibrationCameraDataPy>();
    Properties(cls, "Valid", &Camera::Valid, "Intrinsic", &Camera::Intrinsic, "Extrinsic", &Camera::Extrinsic,
               "Resolution", &Camera::Resolution, "PixelSize", &Camera::PixelSize);
}

static void DefineCalibrOneSensorData()
{
    auto cls = RecordClass<CCalibrationOneSensorDataPy>();
    Properties(cls, "Description", &OneSensor::Description, "RealCamera", &OneSensor::RealCamera, "VirtualCamera",
               &OneSensor::VirtualCamera);
}

static void DefineCalibrImuIntrinsicData()
{
    auto cls = RecordClass<CCalibrationImuIntrinsicDataPy>();
    Properties(cls, "Valid", &ImuIntrinsic::Valid, "Misalignment", &ImuIntrinsic::Misalignment, "Scale",
               &ImuIntrinsic::Scale, "Bias", &ImuIntrinsic::Bias, "Noise", &ImuIntrinsic::Noise);
}

static void DefineCalibrImuTemperatureData()
{
    auto cls = RecordClass<CalibrImuTemperatureDataPy>();
    Properties(cls, "Valid", &ImuTemperature::Valid, "Slope", &ImuTemperature::Slope, "Reference",
               &ImuTemperature::Reference);
}

static void DefineCalibrImuData()
{
    auto cls = RecordClass<CCalibrationImuDataPy>();
    Properties(cls, "Accelerometer", &Imu::Accelerometer, "AccelerometerTemperature", &Imu::AccelerometerTemperature,
               "Gyroscope", &Imu::Gyroscope, "GyroscopeTemperature", &Imu::GyroscopeTemperature, "ValidExterinsic",
               &Imu::ExtrinsicValid, "Extrinsic", &Imu::Extrinsic);
}

static void DefineCalibrationData()
{
    // These properties call member functions instead of going through Properties and Present.
    RecordClass<CCalibrationDataPy>()
        .def_property_readonly("Version", &CCalibrationDataPy::Version)
        // The values are the cached records themselves and keep this object alive.
        .def_property_readonly("Sensors", &CCalibrationDataPy::Sensors, py::return_value_policy::reference_internal)
        .def_property_readonly("Baselines", &CCalibrationDataPy::Baselines)
        .def_property_readonly("Imu", &CCalibrationDataPy::Imu)
        .def("GetBaseline", &CCalibrationDataPy::GetBaseline);
}

void InitCalibration(py::module_&)
{
    // Leaf records come first: camera before one sensor, and IMU parts before the IMU.
    DefineCalibrIntrinsicData();
    DefineCalibrExtrinsicData();
    DefineCalibrCameraData();
    DefineCalibrOneSensorData();
    DefineCalibrImuIntrinsicData();
    DefineCalibrImuTemperatureData();
    DefineCalibrImuData();
    DefineCalibrationData();
}
