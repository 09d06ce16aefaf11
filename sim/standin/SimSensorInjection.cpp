// The stand-in sensor's inject operations (SimSensor.h describes them).
#include <chrono>
#include <thread>

#include "SimSensorImpl.h"

#include "SimFeaturesTracking.h"
#include "SimFrames.h"

namespace ZelSim::Sensor
{
    namespace
    {
        // The inject table's name macro leaves a comma after each of its four names, so the
        // literal after it ends the list; SetInjectResolution is answered here too, though it
        // makes no frame.
        const Args kAnswered{ZEL_SIM_SENSOR_INJECTIONS(ZEL_SIM_INJECT_NAME) "SetInjectResolution"};
        // Each name becomes the operation key "CZelSensorExt::<name>", the form that Answer is
        // called with below.
        const KeyDeclaration kAnsweredOps(KeyKind::Operation, SensorKeys(kAnswered));
        // One delay value per operation, for example
        // "CZelSensorExt::SetInjectResolution.delay_ms".
        const KeyDeclaration kDelays(KeyKind::Value, SensorKeys(kAnswered, ".delay_ms"));

        // The image format the stand-in gives an injected image of this pixel size (0: none).
        int FormatOfPixelSize(uint32_t bytesPerPixel)
        {
            // Processed treats the 0 result as a failure, so an image of, say, 5 bytes per pixel
            // is refused before any frame is made.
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
        // The frame carries the image checksum where a time would be, and the injection counter as
        // its index, so a frame can be matched to the bytes that made it.
        frame->FrameIndex = index;
        frame->Timestamp = checksum;
        frame->Valid = true;
        return frame;
    }

    // The spec only points at the pixels. The buffer must stay alive while the frame is built from
    // it.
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
        // The checksum covers every byte of the injected image, so this reads the bytes a second
        // time after Answer's read.
        return Stamped(std::make_shared<ZelSim::SimImage>(spec, true), index, image.Checksum());
    }

    // A stereo image is its left and right images side by side: the left one is the first
    // width / 2 columns, the right one the rest.
    std::shared_ptr<const CStereoImageFrame> StereoOf(const InjectedImage& image, uint32_t index)
    {
        // Worked example: width 5 gives leftWidth 2 and rightWidth 3, so an odd width gives its
        // extra column to the right image. With 2 bytes per pixel, row is 10 and leftRow is 4, so
        // bytes 0 to 3 of each row go left and bytes 4 to 9 go right.
        const uint32_t leftWidth = image.width / 2;
        const uint32_t rightWidth = image.width - leftWidth;
        const size_t row = static_cast<size_t>(image.width) * image.bytesPerPixel;
        const size_t leftRow = static_cast<size_t>(leftWidth) * image.bytesPerPixel;
        // Local buffers that the two specs point into. They must outlive the stereo frame's
        // construction below.
        std::vector<uint8_t> left, right;
        for (uint32_t y = 0; y < image.height; ++y)
        {
            // row is a size_t, so the offset y * row is computed in size_t.
            const uint8_t* start = image.data + y * row;
            left.insert(left.end(), start, start + leftRow);
            right.insert(right.end(), start + leftRow, start + row);
        }
        // The data pointers are taken only after every insert is done, because an insert can
        // reallocate a vector and leave an earlier pointer dangling.
        const ZelSim::ImageSpec leftSpec = InjectedSpec(leftWidth, image.height, image.bytesPerPixel, left.data(), index);
        const ZelSim::ImageSpec rightSpec =
            InjectedSpec(rightWidth, image.height, image.bytesPerPixel, right.data(), index);
        // The stamp uses the checksum of the whole side-by-side image, not of either half.
        return Stamped(std::make_shared<ZelSim::SimStereoFrame>(&leftSpec, &rightSpec), index, image.Checksum());
    }

    // The key points found in the image (SimFeaturesTracking.h), with the image's size.
    std::shared_ptr<const CFeaturesTrackingFrame> FeaturesOf(const InjectedImage& image, uint32_t index)
    {
        // The frame is built from the index and size alone; the pixel bytes reach it only through
        // the checksum stamp.
        return Stamped(ZelSim::MakeFeaturesTrackingFrame(index, image.width, image.height), index, image.Checksum());
    }
    }

    template <class Result>
    CZelError CSimSensor::InjectBytes(const std::string& op, const InjectedImage& image, std::shared_ptr<const Result>& result,
                          MakeResult<Result> make)
    {
        // The "buffer" tag sets this apart from the file form in the journal, and the checksum
        // here is the first full read of the bytes.
        CZelError error = Answer(op, {"buffer", ZelSim::Arg(image.width), ZelSim::Arg(image.height),
                                      ZelSim::Arg(image.bytesPerPixel), ZelSim::Arg(image.Checksum())});
        return Processed(op, error, image, result, make);
    }

    template <class Result>
    CZelError CSimSensor::InjectFile(const std::string& op, const std::string& fileName, std::shared_ptr<const Result>& result,
                         MakeResult<Result> make)
    {
        // The file form journals only the name. The file is read only when the answer succeeded,
        // so a scripted failure never opens it.
        CZelError error = Answer(op, {"file", fileName});
        if (Failed(error))
            return error;
        InjectedImage image;
        uint8_t* buffer = nullptr;
        // ReadData fills the buffer pointer and the image's width, height and pixel size.
        const auto read = ZelCommon::CTiffFile::ReadData(fileName, buffer, image.width, image.height,
                                                         image.bytesPerPixel);
        // Ownership is taken before the read result is checked, so the buffer goes back through
        // FreeData on every return, including the failed read.
        const std::unique_ptr<uint8_t, void (*)(uint8_t*)> held(buffer, &ZelCommon::CTiffFile::FreeData);
        if (read != ZelCommon::CTiffFile::eOK)
            return CZelError(eFileOpenException, "Cannot read the image file " + fileName);
        // The pointer stays valid through Processed, because held lives until this function
        // returns.
        image.data = buffer;
        return Processed(op, error, image, result, make);
    }

    template <class Result>
    CZelError CSimSensor::Processed(const std::string& op, const CZelError& error, const InjectedImage& image,
                        std::shared_ptr<const Result>& result, MakeResult<Result> make)
    {
        // The checks run in order: failure, scripted empty result, then unknown format. Only a
        // call that passes all three makes a frame and advances the counter.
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
        // mInjections is atomic, and the pre-increment gives each frame its own index across
        // threads, starting at 1.
        result = make(image, ++mInjections);
        return error;
    }

    // Only journaled and answered: no resolution is stored, and later frames do not depend on it.
    CZelError CSimSensor::SetInjectResolution(const std::string& name, const CPoint2D& resolution)
    {
        return Answer("CZelSensorExt::SetInjectResolution",
                      {name, ZelSim::Arg(resolution.X()), ZelSim::Arg(resolution.Y())});
    }

// Defines both overloads for each table entry. Make must name a function whose signature matches
// MakeResult<Result>.
#define ZEL_SIM_INJECT(Operation, Result, Make)                                                            \
    CZelError CSimSensor::Operation(const std::string& fileName, std::shared_ptr<const Result>& result)                  \
    {                                                                                                    \
        return InjectFile("CZelSensorExt::" #Operation, fileName, result, &Make);                         \
    }                                                                                                    \
    CZelError CSimSensor::Operation(uint32_t width, uint32_t height, uint32_t bytesPerPixel, unsigned char* data,     \
                                    std::shared_ptr<const Result>& result)                      \
    {                                                                                                    \
        return InjectBytes("CZelSensorExt::" #Operation, InjectedImage{width, height, bytesPerPixel, data}, \
                           result, &Make);                                                               \
    }

    ZEL_SIM_SENSOR_INJECTIONS(ZEL_SIM_INJECT)
#undef ZEL_SIM_INJECT
}
