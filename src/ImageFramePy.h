// Image frames: "ImageF" (one SDK image frame) and "StereoImageF" (the left or right image of an
// SDK stereo frame). Both expose their pixels as a writable two-dimensional buffer over the SDK
// frame's own memory; every view holds its own share of the SDK frame.
#pragma once

#include "BindingInternals.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "BaseFramePy.h"
#include "BindingTypes.h"
#include "ClassPy.h"
#include "ZelFrames.h"

namespace ZelPy
{
    // The pixels of an image as a buffer view describes them, with a share of the SDK frame
    // that keeps them valid.
    struct PixelSpan
    {
        uint8_t* data;
        uint32_t width;
        uint32_t height;
        uint32_t bytesPerPixel;
        std::shared_ptr<const void> owner;
    };

    // The guarded image reads shared by the two image wrappers; `Derived::ImagePtr()` gives the
    // image or null.
    template <class Derived>
    class CImageReadsPy
    {
    public:
        ZelDev::EImageFormat Format() const;
        uint32_t Width() const;
        uint32_t Height() const;
        uint32_t BytesPerPixel() const;

    protected:
        const ZelDev::CImageFrame& Image() const;
    };

    // Installs the pixel buffer on an image frame class (made with py::buffer_protocol()).
    template <class FramePy, class... Options>
    void DefPixelBuffer(ZelPy::Class<FramePy, Options...>& cls);
}

class CImageFramePy : public CFramePy<ZelDev::CImageFrame>, public ZelPy::CImageReadsPy<CImageFramePy>
{
public:
    using CFramePy::CFramePy;

    // The pixel pointer (guarded).
    const uint8_t* GetData() const;
    // Writes the image to a TIFF file.
    void Save(std::string& fileName);

    const ZelDev::CImageFrame* ImagePtr() const { return FramePtr(); }
    std::optional<ZelPy::PixelSpan> Pixels() const;
};

class CStereoImagePy : public CFramePy<ZelDev::CImageFrame>, public ZelPy::CImageReadsPy<CStereoImagePy>
{
public:
    CStereoImagePy() = default;
    // The half `image` of the stereo frame that `stereo` shares (null: no image on that side).
    // The half shares the ownership of the whole stereo frame.
    CStereoImagePy(const std::shared_ptr<const ZelDev::CBaseFrame>& stereo, const ZelDev::CImageFrame* image)
        : CFramePy(image ? std::shared_ptr<const ZelDev::CImageFrame>(stereo, image) : nullptr)
    {
    }

    uint8_t* GetData() const;
    // The half image's validity flag (guarded), and whether the half holds an image.
    bool IsValid() const;
    bool HasImage() const { return FramePtr() != nullptr; }

    const ZelDev::CImageFrame* ImagePtr() const { return FramePtr(); }
    std::optional<ZelPy::PixelSpan> Pixels() const;
};
