// The stand-in sensor (SimSensor.h describes its behaviour, its operation names and events).
#include "SimSensor.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "SimCalibration.h"
#include "SimCore.h"
#include "SimFeaturesTracking.h"
#include "SimFrames.h"
#include "SimStreams.h"
#include "ZelCommon.h"
#include "ZelFrames.h"
#include "ZelHwInformation.h"
#include "ZelSensor.h"

namespace
{
    using namespace ZelDev;

    bool Failed(const CZelError& error) { return static_cast<int>(error) != 0; }

    // A thread of the device that runs one task at a time for the sensor that owns it.
    class CEventThread
    {
    public:
        CEventThread() = default;
        CEventThread(const CEventThread&) = delete;
        CEventThread& operator=(const CEventThread&) = delete;

        ~CEventThread()
        {
            {
                std::lock_guard<std::mutex> lock(mLoop->mutex);
                mLoop->stop = true;
            }
            mLoop->wake.notify_all();
            std::lock_guard<std::mutex> lock(mStartMutex);
            if (!mThread.joinable())
                return;
            // The last share of the owner may go on this very thread (a task held it).
            if (mThread.get_id() == std::this_thread::get_id())
                mThread.detach();
            else
                mThread.join();
        }

        bool OnThread() const { return mLoop->threadId.load() == std::this_thread::get_id(); }

        // Runs the task on the thread and returns when it is done; on the thread itself, at once.
        void Run(std::function<void()> task)
        {
            if (OnThread())
            {
                task();
                return;
            }
            Job job{std::move(task), {}};
            std::future<void> done = job.done.get_future();
            EnsureStarted();
            {
                std::lock_guard<std::mutex> lock(mLoop->mutex);
                mLoop->tasks.push_back(std::move(job));
            }
            mLoop->wake.notify_all();
            done.wait();
        }

    private:
        struct Job
        {
            std::function<void()> task;
            std::promise<void> done;
        };

        // What the thread uses; it outlives the owner when the thread has to detach itself.
        struct Loop
        {
            std::mutex mutex;
            std::condition_variable wake;
            std::deque<Job> tasks;
            bool stop = false;
            std::atomic<std::thread::id> threadId{};
        };

        void EnsureStarted()
        {
            std::lock_guard<std::mutex> lock(mStartMutex);
            if (mThread.joinable())
                return;
            mThread = std::thread([loop = mLoop] {
                loop->threadId = std::this_thread::get_id();
                std::unique_lock<std::mutex> lock(loop->mutex);
                for (;;)
                {
                    loop->wake.wait(lock, [&] { return loop->stop || !loop->tasks.empty(); });
                    if (loop->tasks.empty())
                        return;
                    Job job = std::move(loop->tasks.front());
                    loop->tasks.pop_front();
                    lock.unlock();
                    job.task();
                    // Released before the caller resumes: whatever the task holds (a share of the
                    // sensor) never outlives the caller's own hold on it here.
                    job.task = nullptr;
                    job.done.set_value();
                    lock.lock();
                }
            });
        }

        std::shared_ptr<Loop> mLoop = std::make_shared<Loop>();
        std::mutex mStartMutex;
        std::thread mThread;
    };

    // A sensor that offers only the base interface (for connection-state calls that pass one).
    class CSimBaseSensor : public CZelSensor
    {
    };

    CHwInformation Describe()
    {
        auto channel = [](EChannelType type, uint32_t id, std::vector<unsigned int> sensors,
                          std::vector<std::string> injectors) {
            CHwChannel c(type, id);
            c.SensorsID = std::move(sensors);
            c.InjectorsID = std::move(injectors);
            c.ControlParams.AvailableImageFormats = {eImageFormatDepth, eImageFormatY};
            return c;
        };
        auto sensor = [](uint32_t id, ESensorModel model, ESensorRole role, std::vector<unsigned int> channels) {
            CSensorParams s(id, 0, model, role, true);
            s.ConnectedChannels = std::move(channels);
            return s;
        };
        auto injector = [](const std::string& name, std::vector<unsigned int> channels) {
            CInjectorParams i;
            i.StreamerName = name;
            i.ConnectedChannels = std::move(channels);
            return i;
        };

        CHwInformation info;
        info.channels[0] = channel(eChannelTypeDepth, 0, {0, 1}, {"StereoInjector"});
        info.channels[1] = channel(eChannelTypeStereo, 1, {0, 1}, {"StereoInjector"});
        info.channels[2] = channel(eChannelTypeGeneralCamera, 5, {2}, {});
        info.channels[3] = channel(eChannelTypeTracking, 3, {3}, {"TrackingInjector"});
        info.channels[4] = channel(eChannelTypeTracking, 3, {3}, {"TrackingInjector"});
        info.sensors[0] = sensor(0, eSensorModelAR_135_E, eSensorRoleLeft, {0, 1});
        info.sensors[1] = sensor(1, eSensorModelAR_135_E, eSensorRoleRight, {0, 1});
        info.sensors[2] = sensor(2, eSensorModelOV_5675_E, eSensorRoleMono, {2});
        info.sensors[3] = sensor(3, eSensorModelOV_9282_E, eSensorRoleMono, {3, 4});
        info.injectors["StereoInjector"] = injector("StereoInjector", {0, 1});
        info.injectors["TrackingInjector"] = injector("TrackingInjector", {3, 4});
        return info;
    }

    ZelSim::Args Describe(const CDeviceParams& params)
    {
        return {"SensorRes=" + ZelSim::Arg(params.SensorRes), "FPS=" + ZelSim::Arg(params.FPS)};
    }

    ZelSim::Args Describe(const CDeviceParamsExt& params)
    {
        ZelSim::Args args = Describe(static_cast<const CDeviceParams&>(params));
        args.push_back("InjectionType=" + ZelSim::Arg(params.InjectionType));
        args.push_back("CalibrationDirName=" + params.CalibrationDirName);
        return args;
    }

    ZelSim::Args Describe(const CCnnLoadParams& params)
    {
        return {"NetworkID=" + params.NetworkID, "DdrWorkspaceSize=" + ZelSim::Arg(params.DdrWorkspaceSize)};
    }

    std::string Describe(unsigned int key, const CChannelControlParams& control)
    {
        return ZelSim::Arg(key) + ":SensorRes=" + ZelSim::Arg(control.SensorRes) + ",FPS=" + ZelSim::Arg(control.FPS) +
               ",InterleaveMode=" + ZelSim::Arg(control.InterleaveMode);
    }

    ZelSim::Args Describe(const CSensorControlParams& params)
    {
        const CSensorControlROIParams& roi = params.ROIParams;
        return {"ExposureTime=" + ZelSim::Arg(params.ExposureTime), "DigitalGain=" + ZelSim::Arg(params.DigitalGain),
                "AnalogGain=" + ZelSim::Arg(params.AnalogGain), "AutoControl=" + ZelSim::Arg(params.AutoControl),
                "ROI=" + ZelSim::Arg(roi.UseROI) + ":" + ZelSim::Arg(roi.TopLeft.X()) + "," + ZelSim::Arg(roi.TopLeft.Y()) +
                    "," + ZelSim::Arg(roi.BottomRight.X()) + "," + ZelSim::Arg(roi.BottomRight.Y())};
    }

    ZelSim::Args Describe(const CAutoExposureParams& params)
    {
        return {"ExposureMax=" + ZelSim::Arg(params.ExposureMax), "ExposureMin=" + ZelSim::Arg(params.ExposureMin),
                "SnrTarget=" + ZelSim::Arg(params.SnrTarget), "AlgVersion=" + ZelSim::Arg(params.AlgVersion)};
    }

    ZelSim::Args Describe(const CCropParams& params)
    {
        return {"Width=" + ZelSim::Arg(params.Width), "Height=" + ZelSim::Arg(params.Height),
                "StartX=" + ZelSim::Arg(params.StartX), "StartY=" + ZelSim::Arg(params.StartY)};
    }

    ZelSim::Args Describe(const CChannelDimensions& params)
    {
        return {"BufferWidth=" + ZelSim::Arg(params.BufferWidth), "BufferHeight=" + ZelSim::Arg(params.BufferHeight),
                "FrameStartX=" + ZelSim::Arg(params.FrameStartX), "FrameStartY=" + ZelSim::Arg(params.FrameStartY),
                "FrameWidth=" + ZelSim::Arg(params.FrameWidth), "FrameHeight=" + ZelSim::Arg(params.FrameHeight)};
    }

    // The sensors of the hardware description, which the sensor-control operations know.
    constexpr uint16_t kControlledSensors = 4;

    CSensorControlParams DefaultControl(uint16_t sensorId)
    {
        CSensorControlParams params;
        params.ExposureTime = 1000u + 100u * sensorId;
        params.DigitalGain = 1.0f;
        params.AnalogGain = 1.5f + static_cast<float>(sensorId);
        params.AutoControl = true;
        return params;
    }

    CEntityVersion MakeVersion(CEntityVersion::EEntitiesID id, const std::string& name, uint32_t number,
                               const std::string& text)
    {
        CEntityVersion version;
        version.ID = id;
        version.Name = name;
        version.VersionNum = number;
        version.VersionName = text;
        return version;
    }

    ZelSim::Args Join(ZelSim::Args first, const ZelSim::Args& second)
    {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    }

    // An image handed to an inject operation: the bytes the device reads and how it reads them.
    struct InjectedImage
    {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t bytesPerPixel = 0;
        const uint8_t* data = nullptr;

        size_t Size() const { return static_cast<size_t>(width) * height * bytesPerPixel; }

        // The sum of (k + 1) * byte k over the bytes read, modulo 2^64.
        uint64_t Checksum() const
        {
            uint64_t sum = 0;
            const size_t size = Size();
            for (size_t k = 0; k < size; ++k)
                sum += (static_cast<uint64_t>(k) + 1) * data[k];
            return sum;
        }
    };

    // The image format the stand-in gives an injected image of this pixel size (0: none).
    int FormatOfPixelSize(uint32_t bytesPerPixel)
    {
        switch (bytesPerPixel)
        {
        case 1: return eImageFormatY;
        case 2: return eImageFormatDepth;
        case 3: return eImageFormatRGB;
        case 4: return eImageFormatRGBA;
        default: return 0;
        }
    }

    // What every frame made of an injected image carries: the injection's number and the
    // image's checksum.
    template <class Frame>
    std::shared_ptr<const Frame> Stamped(std::shared_ptr<Frame> frame, uint32_t index, uint64_t checksum)
    {
        frame->FrameIndex = index;
        frame->Timestamp = checksum;
        frame->Valid = true;
        return frame;
    }

    ZelSim::ImageSpec InjectedSpec(uint32_t width, uint32_t height, uint32_t bytesPerPixel, const uint8_t* pixels,
                                   uint32_t index)
    {
        ZelSim::ImageSpec spec;
        spec.width = width;
        spec.height = height;
        spec.format = FormatOfPixelSize(bytesPerPixel);
        spec.pixels = pixels;
        spec.frameIndex = index;
        return spec;
    }

    // The image itself, as the frame the path gives back.
    std::shared_ptr<const CImageFrame> ImageOf(const InjectedImage& image, uint32_t index)
    {
        const ZelSim::ImageSpec spec = InjectedSpec(image.width, image.height, image.bytesPerPixel, image.data, index);
        return Stamped(std::make_shared<ZelSim::SimImage>(spec, true), index, image.Checksum());
    }

    // A stereo image is its left and right images side by side: the left one is the first
    // width / 2 columns, the right one the rest.
    std::shared_ptr<const CStereoImageFrame> StereoOf(const InjectedImage& image, uint32_t index)
    {
        const uint32_t leftWidth = image.width / 2;
        const uint32_t rightWidth = image.width - leftWidth;
        const size_t row = static_cast<size_t>(image.width) * image.bytesPerPixel;
        const size_t leftRow = static_cast<size_t>(leftWidth) * image.bytesPerPixel;
        std::vector<uint8_t> left, right;
        for (uint32_t y = 0; y < image.height; ++y)
        {
            const uint8_t* start = image.data + y * row;
            left.insert(left.end(), start, start + leftRow);
            right.insert(right.end(), start + leftRow, start + row);
        }
        const ZelSim::ImageSpec leftSpec = InjectedSpec(leftWidth, image.height, image.bytesPerPixel, left.data(), index);
        const ZelSim::ImageSpec rightSpec =
            InjectedSpec(rightWidth, image.height, image.bytesPerPixel, right.data(), index);
        return Stamped(std::make_shared<ZelSim::SimStereoFrame>(&leftSpec, &rightSpec), index, image.Checksum());
    }

    // The key points found in the image (SimFeaturesTracking.h), with the image's size.
    std::shared_ptr<const CFeaturesTrackingFrame> FeaturesOf(const InjectedImage& image, uint32_t index)
    {
        return Stamped(ZelSim::MakeFeaturesTrackingFrame(index, image.width, image.height), index, image.Checksum());
    }

    class CSimSensor : public CZelSensorExt, public std::enable_shared_from_this<CSimSensor>
    {
    public:
        CSimSensor() = default;

        ~CSimSensor() override
        {
            if (mListenToken)
                ZelSim::Unlisten(mListenToken);
        }

        void ListenForTests()
        {
            std::weak_ptr<CSimSensor> weak = weak_from_this();
            mListenToken = ZelSim::Listen(ZelSim::kConnectionEvent, [weak](const ZelSim::Args& args) {
                if (std::shared_ptr<CSimSensor> self = weak.lock())
                    self->RaiseFromTest(args);
            });
        }

        // Lifecycle.

        CZelError Init() override { return BringUp({"()"}, [] {}); }

        CZelError Init(CHwInformation& hwInfo, CDeviceParams& deviceParams, CCnnLoadParams& cnnParams) override
        {
            return BringUp(Join(Join({"(hw,params,cnn)"}, Describe(deviceParams)), Describe(cnnParams)), [&] {
                Fill(hwInfo, deviceParams);
                Fill(cnnParams);
            });
        }

        CZelError Init(CHwInformation& hwInfo, CDeviceParamsExt& deviceParams) override
        {
            return BringUp(Join({"(hw,paramsExt)"}, Describe(deviceParams)), [&] { Fill(hwInfo, deviceParams); });
        }

        CZelError Init(CHwInformation& hwInfo, CDeviceParamsExt& deviceParams, CCnnLoadParams& cnnParams) override
        {
            return BringUp(Join(Join({"(hw,paramsExt,cnn)"}, Describe(deviceParams)), Describe(cnnParams)), [&] {
                Fill(hwInfo, deviceParams);
                Fill(cnnParams);
            });
        }

        CZelError Start() override { return Transition("CZelSensorExt::Start", {"()"}, eSensorStateInitialized, eSensorStateStarted, [] {}); }

        CZelError Start(std::map<unsigned int, CPoint2D>& channelSizes,
                        std::map<unsigned int, CChannelControlParams>& channelControls) override
        {
            ZelSim::Args args{"(sizes,controls)"};
            for (const auto& [key, control] : channelControls)
                args.push_back(Describe(key, control));
            return Transition("CZelSensorExt::Start", std::move(args), eSensorStateInitialized, eSensorStateStarted, [&] {
                std::vector<double> sizes = ZelSim::GetList("CZelSensorExt::Start.sizes", {1, 1280, 800, 3, 640, 480});
                // Sizes are 32-bit patterns; scripted numbers above 2^31 keep their bits.
                auto bits = [](double v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
                for (size_t i = 0; i + 2 < sizes.size(); i += 3)
                    channelSizes[static_cast<unsigned int>(sizes[i])] = CPoint2D(bits(sizes[i + 1]), bits(sizes[i + 2]));
            });
        }

        CZelError Terminate() override { return Leave("CZelSensorExt::Terminate"); }
        CZelError Reset() override { return Leave("CZelSensorExt::Reset"); }

        CZelError Connect() override
        {
            CZelError error = Answer("CZelSensorExt::Connect");
            if (Failed(error))
                return error;
            return ChangeConnection(eConnected, CZelError(0), "self", true);
        }

        CZelError Disconnect() override
        {
            CZelError error = Answer("CZelSensorExt::Disconnect");
            if (Failed(error))
                return error;
            return ChangeConnection(eDisconnected, CZelError(0), "self", true);
        }

        EConnectionState GetConnectionState() const override
        {
            ZelSim::Record("CZelSensorExt::GetConnectionState");
            std::lock_guard<std::mutex> lock(mStateMutex);
            return mConnection;
        }

        ESensorState GetState() const override
        {
            ZelSim::Record("CZelSensorExt::GetState");
            std::lock_guard<std::mutex> lock(mStateMutex);
            return mState;
        }

        CZelError Register(ConnectionCallback callback) override
        {
            CZelError error = ZelSim::Call("CZelSensorExt::Register", {callback ? "set" : "empty"});
            if (Failed(error))
                return error;
            std::unique_lock<std::mutex> lock(mCallbackMutex);
            mCallback = std::move(callback);
            if (!mEvents.OnThread())
                mCallbackIdle.wait(lock, [&] { return mCallsInFlight == 0; });
            return CZelError(0);
        }

        // Parameters, queries and recording.

        CZelError GetSensorTemperature(ESensorTemperatureType type, float& temperature) override
        {
            return Answered("CZelSensorExt::GetSensorTemperature", {ZelSim::Arg(type)}, [&] {
                temperature = static_cast<float>(
                    ZelSim::GetDouble("CZelSensorExt::GetSensorTemperature.value", 40.5 + static_cast<int>(type)));
            });
        }

        CZelError GetVersion(std::map<CEntityVersion::EEntitiesID, CEntityVersion>& versions) override
        {
            return Answered("CZelSensorExt::GetVersion", {}, [&] {
                versions[CEntityVersion::eSerialNumber] =
                    MakeVersion(CEntityVersion::eSerialNumber, "SerialNumber", 0,
                                ZelSim::GetString("CZelSensorExt::GetVersion.serial", "SIM0001"));
                versions[CEntityVersion::eFWVersion] = MakeVersion(
                    CEntityVersion::eFWVersion, "FWVersion",
                    static_cast<uint32_t>(ZelSim::GetInt("CZelSensorExt::GetVersion.fw", 0x01020304)), "1.2.3.4");
            });
        }

        CZelError GetSensorsControlParams(std::map<unsigned short, CSensorControlParams>& params) override
        {
            return Answered("CZelSensorExt::GetSensorsControlParams", {}, [&] {
                for (uint16_t id = 0; id < kControlledSensors; ++id)
                    params[id] = Control(id);
            });
        }

        CZelError GetSensorControlParams(CSensorControlParams& params, uint16_t sensorId) override
        {
            return ForSensor("CZelSensorExt::GetSensorControlParams", {ZelSim::Arg(sensorId)}, sensorId,
                             [&] { params = Control(sensorId); });
        }

        CZelError SetSensorControlParams(const CSensorControlParams& params, uint16_t sensorId) override
        {
            return ForSensor("CZelSensorExt::SetSensorControlParams", Join({ZelSim::Arg(sensorId)}, Describe(params)),
                             sensorId, [&] { mControls[sensorId] = params; });
        }

        CZelError GetAutoExposureParams(CAutoExposureParams& params, uint16_t sensorId, EProjectors projector) override
        {
            return ForSensor("CZelSensorExt::GetAutoExposureParams", {ZelSim::Arg(sensorId), ZelSim::Arg(projector)},
                             sensorId, [&] {
                                 const auto stored = mAutoExposure.find({sensorId, projector});
                                 params = stored != mAutoExposure.end() ? stored->second : DefaultAutoExposure(sensorId);
                             });
        }

        CZelError SetAutoExposureParams(const CAutoExposureParams& params, uint16_t sensorId, EProjectors projector) override
        {
            return ForSensor("CZelSensorExt::SetAutoExposureParams",
                             Join({ZelSim::Arg(sensorId), ZelSim::Arg(projector)}, Describe(params)), sensorId,
                             [&] { mAutoExposure[{sensorId, projector}] = params; });
        }

        CZelError LoadRegistersConfigurationFile(std::string fileName) override
        {
            return Answer("CZelSensorExt::LoadRegistersConfigurationFile", {fileName});
        }

        CZelError GetCalibrationData(CCalibrationData& data, uint32_t first, int32_t second) override
        {
            return Answered("CZelSensorExt::GetCalibrationData", {ZelSim::Arg(first), ZelSim::Arg(second)},
                            [&] { data = ZelSim::MakeCalibration(); });
        }

        CZelError SetProjectorLevel(EProjectorLevel level, EProjectors projector) override
        {
            return Answered("CZelSensorExt::SetProjectorLevel", {ZelSim::Arg(level), ZelSim::Arg(projector)},
                            [&] { mProjectorLevels[projector] = level; });
        }

        CZelError GetProjectorLevel(EProjectorLevel& level, EProjectors projector) override
        {
            return Answered("CZelSensorExt::GetProjectorLevel", {ZelSim::Arg(projector)}, [&] {
                const auto stored = mProjectorLevels.find(projector);
                level = stored != mProjectorLevels.end() ? stored->second
                                                         : projector == eProjectorFlood ? eProjectorLow : eProjectorHigh;
            });
        }

        CZelError Record(const std::string& path, const std::string& options, uint64_t count) override
        {
            return Answer("CZelSensorExt::Record", {path, options, ZelSim::Arg(count)});
        }

        CZelError Snapshot(const std::string& path, const std::string& options, uint64_t count) override
        {
            return Answer("CZelSensorExt::Snapshot", {path, options, ZelSim::Arg(count)});
        }

        CZelError LoadCnnNetworks(const CCnnLoadParams& params) override
        {
            return Answer("CZelSensorExt::LoadCnnNetworks", Describe(params));
        }

        CZelError ReleaseCnnNetworks() override { return Answer("CZelSensorExt::ReleaseCnnNetworks"); }

        CZelError GetDeviceTime(uint64_t& time) override
        {
            return Answered("CZelSensorExt::GetDeviceTime", {}, [&] {
                time = static_cast<uint64_t>(ZelSim::GetInt("CZelSensorExt::GetDeviceTime.value", 0x0123456789ABLL));
            });
        }

        CZelError SetChannelCropping(uint32_t channel, const CCropParams& params) override
        {
            return Answer("CZelSensorExt::SetChannelCropping", Join({ZelSim::Arg(channel)}, Describe(params)));
        }

        CZelError SetChannelDimensions(uint32_t channel, const CChannelDimensions& dimensions) override
        {
            return Answer("CZelSensorExt::SetChannelDimensions", Join({ZelSim::Arg(channel)}, Describe(dimensions)));
        }

        CZelError SetSensorHistogramsROI(const std::vector<CROIParams>& regions, uint16_t sensorId) override
        {
            ZelSim::Args args{ZelSim::Arg(sensorId)};
            for (const CROIParams& region : regions)
                args.push_back(ZelSim::Arg(region.TopLeft.X()) + "," + ZelSim::Arg(region.TopLeft.Y()) + "," +
                               ZelSim::Arg(region.BottomRight.X()) + "," + ZelSim::Arg(region.BottomRight.Y()));
            return Answer("CZelSensorExt::SetSensorHistogramsROI", std::move(args));
        }

        CZelError GetAlternateProjectorMode(bool& enable, uint32_t& framesPattern, uint32_t& framesFlood) override
        {
            return Answered("CZelSensorExt::GetAlternateProjectorMode", {}, [&] {
                enable = mAlternateEnable;
                framesPattern = mAlternatePattern;
                framesFlood = mAlternateFlood;
            });
        }

        CZelError SetAlternateProjectorMode(bool enable, uint32_t framesPattern, uint32_t framesFlood) override
        {
            return Answered("CZelSensorExt::SetAlternateProjectorMode",
                            {ZelSim::Arg(enable), ZelSim::Arg(framesPattern), ZelSim::Arg(framesFlood)}, [&] {
                                mAlternateEnable = enable;
                                mAlternatePattern = framesPattern;
                                mAlternateFlood = framesFlood;
                            });
        }

        CZelError CalibrateImu(const std::string& first, const std::string& second) override
        {
            return Answer("CZelSensorExt::CalibrateImu", {first, second});
        }

        // Injection: the file form and the byte form of each path.
#define ZEL_SIM_INJECT(Operation, Result, Make)                                                            \
    CZelError Operation(const std::string& fileName, std::shared_ptr<const Result>& result) override         \
    {                                                                                                    \
        return InjectFile("CZelSensorExt::" #Operation, fileName, result, &Make);                         \
    }                                                                                                    \
    CZelError Operation(uint32_t width, uint32_t height, uint32_t bytesPerPixel, unsigned char* data,     \
                        std::shared_ptr<const Result>& result) override                                  \
    {                                                                                                    \
        return InjectBytes("CZelSensorExt::" #Operation, InjectedImage{width, height, bytesPerPixel, data}, \
                           result, &Make);                                                               \
    }

        ZEL_SIM_INJECT(InjectStereoImage2DepthStream, CImageFrame, ImageOf)
        ZEL_SIM_INJECT(InjectStereoImage2StereoStream, CStereoImageFrame, StereoOf)
        ZEL_SIM_INJECT(InjectTrackingImage2TrackingStream, CImageFrame, ImageOf)
        ZEL_SIM_INJECT(InjectTrackingImage2FeaturesTrackingStream, CFeaturesTrackingFrame, FeaturesOf)
#undef ZEL_SIM_INJECT

        CZelError StartNode(const std::string& node) override { return Answer("CZelSensorExt::StartNode", {node}); }
        CZelError StopNode(const std::string& node) override { return Answer("CZelSensorExt::StopNode", {node}); }

        CZelError SetInjectResolution(const std::string& name, const CPoint2D& resolution) override
        {
            return Answer("CZelSensorExt::SetInjectResolution",
                          {name, ZelSim::Arg(resolution.X()), ZelSim::Arg(resolution.Y())});
        }

        // Stream factories: a channel form or a name form each.
#define ZEL_SIM_FACTORY(Stream, Factory, ArgumentType)                                                     \
    std::shared_ptr<Stream> Factory(ArgumentType argument) override                                      \
    {                                                                                                    \
        return Make<Stream>("CZelSensorExt::" #Factory, argument);                                       \
    }

        ZEL_SIM_FACTORY(CDepthStream, CreateDepthStream, uint32_t)
        ZEL_SIM_FACTORY(CImageStream, CreateImageStream, const std::string&)
        ZEL_SIM_FACTORY(CImageStream, CreateImageStream, uint32_t)
        ZEL_SIM_FACTORY(CStereoImageStream, CreateStereoStream, uint32_t)
        ZEL_SIM_FACTORY(CImuStream, CreateImuStream, uint32_t)
        ZEL_SIM_FACTORY(CSlamStream, CreateSlamStream, uint32_t)
        ZEL_SIM_FACTORY(CFeaturesTrackingStream, CreateFeaturesTrackingStream, const std::string&)
        ZEL_SIM_FACTORY(CPointCloudStream, CreatePointCloudStream, uint32_t)
        ZEL_SIM_FACTORY(CHistogramStream, CreateHistogramStream, uint32_t)
        ZEL_SIM_FACTORY(CCnnStream, CreateCnnStream, const std::string&)
        ZEL_SIM_FACTORY(CInjectionStream, CreateInjectionStream, const std::string&)
        ZEL_SIM_FACTORY(CCnnAppStream, CreateCnnAppStream, const std::string&)
#undef ZEL_SIM_FACTORY

        std::shared_ptr<CCnnAppStream> CreateCnnAppStream(uint32_t channelId, const std::string& name) override
        {
            return MakeStream<CCnnAppStream>("CZelSensorExt::CreateCnnAppStream",
                                             {"channel+name", ZelSim::Arg(channelId), name}, {channelId, name});
        }

    private:
        template <class Stream>
        std::shared_ptr<Stream> Make(const std::string& op, uint32_t channelId)
        {
            return MakeStream<Stream>(op, {"channel", ZelSim::Arg(channelId)}, {channelId, ""});
        }

        template <class Stream>
        std::shared_ptr<Stream> Make(const std::string& op, const std::string& name)
        {
            return MakeStream<Stream>(op, {"name", name}, {0xFFFFFFFFu, name});
        }

        template <class Stream>
        std::shared_ptr<Stream> MakeStream(const std::string& op, ZelSim::Args args, const ZelSim::StreamOrigin& origin)
        {
            ZelSim::Record(op, std::move(args));
            if (ZelSim::TakeEmpty(op))
                return nullptr;
            return ZelSim::MakeStream<Stream>(origin);
        }

        template <class Result>
        using MakeResult = std::shared_ptr<const Result> (*)(const InjectedImage&, uint32_t);

        // The image is read twice: for the journal as the call comes in, and for the frame once the
        // device has taken its time.
        template <class Result>
        CZelError InjectBytes(const std::string& op, const InjectedImage& image, std::shared_ptr<const Result>& result,
                              MakeResult<Result> make)
        {
            CZelError error = Answer(op, {"buffer", ZelSim::Arg(image.width), ZelSim::Arg(image.height),
                                          ZelSim::Arg(image.bytesPerPixel), ZelSim::Arg(image.Checksum())});
            return Processed(op, error, image, result, make);
        }

        template <class Result>
        CZelError InjectFile(const std::string& op, const std::string& fileName, std::shared_ptr<const Result>& result,
                             MakeResult<Result> make)
        {
            CZelError error = Answer(op, {"file", fileName});
            if (Failed(error))
                return error;
            InjectedImage image;
            uint8_t* buffer = nullptr;
            const auto read = ZelCommon::CTiffFile::ReadData(fileName, buffer, image.width, image.height,
                                                             image.bytesPerPixel);
            const std::unique_ptr<uint8_t, void (*)(uint8_t*)> held(buffer, &ZelCommon::CTiffFile::FreeData);
            if (read != ZelCommon::CTiffFile::eOK)
                return CZelError(eFileOpenException, "Cannot read the image file " + fileName);
            image.data = buffer;
            return Processed(op, error, image, result, make);
        }

        // The frame the path makes of the image, unless the call failed or gives no frame.
        template <class Result>
        CZelError Processed(const std::string& op, const CZelError& error, const InjectedImage& image,
                            std::shared_ptr<const Result>& result, MakeResult<Result> make)
        {
            if (Failed(error))
                return error;
            if (ZelSim::TakeEmpty(op))
            {
                result = nullptr;
                return error;
            }
            if (!FormatOfPixelSize(image.bytesPerPixel))
                return CZelError(eInjectionException,
                                 "No image format has " + ZelSim::Arg(image.bytesPerPixel) + " bytes per pixel");
            result = make(image, ++mInjections);
            return error;
        }

        // The journal entry, the scripted result and the device's answer time of an operation.
        CZelError Answer(const std::string& op, ZelSim::Args args = {})
        {
            CZelError error = ZelSim::Call(op, std::move(args));
            if (Failed(error))
                return error;
            long long delay = ZelSim::GetInt(op + ".delay_ms", 0);
            if (delay > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            return error;
        }

        // An operation that writes its answer (`act`, under the parameters' lock) once it succeeded.
        template <typename Act>
        CZelError Answered(const std::string& op, ZelSim::Args args, Act act)
        {
            CZelError error = Answer(op, std::move(args));
            if (Failed(error))
                return error;
            std::lock_guard<std::mutex> lock(mParamsMutex);
            act();
            return error;
        }

        // As Answered, for the sensors of the hardware description only.
        template <typename Act>
        CZelError ForSensor(const std::string& op, ZelSim::Args args, uint16_t sensorId, Act act)
        {
            CZelError error = Answer(op, std::move(args));
            if (Failed(error))
                return error;
            if (sensorId >= kControlledSensors)
                return CZelError(eGetSensorParamsException, "No sensor " + ZelSim::Arg(sensorId));
            std::lock_guard<std::mutex> lock(mParamsMutex);
            act();
            return error;
        }

        // Under mParamsMutex.
        CSensorControlParams Control(uint16_t sensorId) const
        {
            const auto stored = mControls.find(sensorId);
            return stored != mControls.end() ? stored->second : DefaultControl(sensorId);
        }

        static CAutoExposureParams DefaultAutoExposure(uint16_t sensorId)
        {
            CAutoExposureParams params;
            params.ExposureMax = 30000;
            params.ExposureMin = 10u + sensorId;
            params.SnrTarget = 20.0f;
            params.AlgVersion = 2;
            return params;
        }

        // One step of the state machine: from `from` to `to`, acting only when the step is taken.
        template <typename Act>
        CZelError Transition(const std::string& op, ZelSim::Args args, ESensorState from, ESensorState to, Act act)
        {
            CZelError error = Answer(op, std::move(args));
            if (Failed(error))
                return error;
            std::lock_guard<std::mutex> lock(mStateMutex);
            if (mConnection == eDisconnected || mConnection == eServiceDisconnected)
                return CZelError(eUSBDisconnectException, "The sensor is disconnected");
            if (mState != from)
                return CZelError(eStreamWrongStateException, op + " is not allowed in the sensor's present state");
            act();
            mState = to;
            return error;
        }

        template <typename Fill>
        CZelError BringUp(ZelSim::Args args, Fill fill)
        {
            return Transition("CZelSensorExt::Init", std::move(args), eSensorStateUninitialized, eSensorStateInitialized, fill);
        }

        void Fill(CHwInformation& hwInfo, CDeviceParams& deviceParams)
        {
            hwInfo = Describe();
            if (deviceParams.FPS == 0xFFFFFFFFu)
                deviceParams.FPS = static_cast<uint32_t>(ZelSim::GetInt("CZelSensorExt::Init.FPS", 30));
        }

        void Fill(CHwInformation& hwInfo, CDeviceParamsExt& deviceParams)
        {
            Fill(hwInfo, static_cast<CDeviceParams&>(deviceParams));
            if (deviceParams.CalibrationDirName.empty())
                deviceParams.CalibrationDirName = "factory";
        }

        static void Fill(CCnnLoadParams& cnnParams)
        {
            if (cnnParams.NetworkID.empty())
                cnnParams.NetworkID = "default";
        }

        CZelError Leave(const std::string& op)
        {
            CZelError error = Answer(op);
            if (Failed(error))
                return error;
            std::lock_guard<std::mutex> lock(mStateMutex);
            mState = eSensorStateUninitialized;
            return error;
        }

        // Applies a connection change and reports it, passing the sensor handle of the kind given
        // ("self", "empty" or "base"). A sensor asked for the connection it has changes nothing.
        CZelError ChangeConnection(EConnectionState connection, CZelError error, const std::string& handle,
                                   bool quietWhenUnchanged)
        {
            {
                std::lock_guard<std::mutex> lock(mStateMutex);
                if (connection == mConnection && quietWhenUnchanged)
                    return CZelError(0);
                if (connection == eConnected)
                {
                    mConnection = connection;
                    if (mState == eSensorStateSensorDisconnected)
                        mState = eSensorStateUninitialized;
                }
                else if (connection == eDisconnected || connection == eServiceDisconnected)
                {
                    mConnection = connection;
                    if (mState == eSensorStateInitialized || mState == eSensorStateStarted)
                        mState = eSensorStateSensorDisconnected;
                }
            }
            std::shared_ptr<CZelSensor> sensor;
            if (handle == "self")
                sensor = shared_from_this();
            else if (handle == "base")
                sensor = std::make_shared<CSimBaseSensor>();
            mEvents.Run([this, sensor, connection, error] { Deliver(sensor, connection, error); });
            return CZelError(0);
        }

        void RaiseFromTest(const ZelSim::Args& args)
        {
            auto arg = [&](size_t i, const std::string& fallback) { return i < args.size() ? args[i] : fallback; };
            auto connection = static_cast<EConnectionState>(std::stoi(arg(0, "1")));
            int code = static_cast<int>(std::stoll(arg(1, "0"), nullptr, 0));
            CZelError error = args.size() > 2 && !args[2].empty() ? CZelError(code, args[2]) : CZelError(code);
            ChangeConnection(connection, error, arg(3, "self"), false);
        }

        // On the event thread: one call of the registered function, if there is one.
        void Deliver(std::shared_ptr<CZelSensor> sensor, EConnectionState connection, CZelError error)
        {
            ConnectionCallback callback;
            {
                std::lock_guard<std::mutex> lock(mCallbackMutex);
                if (!mCallback)
                    return;
                callback = mCallback;
                ++mCallsInFlight;
            }
            try
            {
                callback(std::move(sensor), connection, error);
            }
            catch (...)
            {
                // A failing receiver must not stop the device's thread.
            }
            callback = nullptr;
            {
                std::lock_guard<std::mutex> lock(mCallbackMutex);
                --mCallsInFlight;
            }
            mCallbackIdle.notify_all();
        }

        ZelSim::LiveToken mLive{"sensor"};
        int mListenToken = 0;

        mutable std::mutex mStateMutex;
        ESensorState mState = eSensorStateUninitialized;
        EConnectionState mConnection = eUnknownConnection;

        // What the parameter operations set and report back.
        std::mutex mParamsMutex;
        std::map<uint16_t, CSensorControlParams> mControls;
        std::map<std::pair<uint16_t, EProjectors>, CAutoExposureParams> mAutoExposure;
        std::map<EProjectors, EProjectorLevel> mProjectorLevels;
        std::atomic<uint32_t> mInjections{0};
        bool mAlternateEnable = false;
        uint32_t mAlternatePattern = 1;
        uint32_t mAlternateFlood = 1;

        std::mutex mCallbackMutex;
        std::condition_variable mCallbackIdle;
        ConnectionCallback mCallback;
        int mCallsInFlight = 0;

        // Last member: it is stopped first, while everything its tasks use still exists.
        CEventThread mEvents;
    };
}

namespace ZelDev
{
    std::shared_ptr<CZelSensorExt> CZelSensorExt::Create(const std::string& name, const std::string& options)
    {
        ZelSim::Record("CZelSensorExt::Create", {name, options});
        if (name == ZelSim::kEmptySensorName || ZelSim::TakeEmpty("CZelSensorExt::Create"))
            return nullptr;
        auto sensor = std::make_shared<CSimSensor>();
        sensor->ListenForTests();
        return sensor;
    }
}
