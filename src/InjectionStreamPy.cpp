#include "BindingInternals.h"

#include "InjectionStreamPy.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "CallbackPy.h"
#include "Registration.h"
#include "ZelCommon.h"

// Failures to read the file, and images that cannot be injected.
#define ZEL_INJECTION_THROW(message) ZEL_THROW(::ZelDev::eGeneralException, "ZelDev::eGeneralException", (message))

namespace
{
    // The buffer of every frame the stream is asked for; no image larger than this is injected.
    constexpr uint32_t kFrameCapacity = 36000000;

    // The pixels read from the file, with the dimensions that describe them. The reader's
    // buffer is released by the reader's own release, however the call ends.
    struct InjectionBuffer
    {
        std::shared_ptr<unsigned char> data;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t bytesPerPixel = 0;

        // Computed wide, so that dimensions whose 32-bit product wraps around are not taken for
        // a small image.
        uint64_t Size() const { return static_cast<uint64_t>(width) * height * bytesPerPixel; }
    };

    // Refuses, before anything is read or copied, an image that no frame of the stream can hold.
    void RefuseOversized(const InjectionBuffer& image, const std::string& fileName)
    {
        if (image.Size() > kFrameCapacity)
            ZEL_INJECTION_THROW("Image too large to inject: file " + fileName + " has " + std::to_string(image.width) +
                                " x " + std::to_string(image.height) + " pixels of " +
                                std::to_string(image.bytesPerPixel) + " bytes, more than " +
                                std::to_string(kFrameCapacity) + " bytes");
    }
}

void CInjectionStreamPy::InjectFrame(const std::string& fileName, unsigned int& number)
{
    static_cast<void>(number);
    ZEL_KIND_GUARD();
    ZelPy::CheckFileName(fileName);
    InjectionBuffer injectionData;
    ZelCommon::CTiffFile::CMetaData MetaData;
    ZelCommon::CTiffFile::ETiffFormat format{};

    // The reader's result is not examined: a file it cannot read leaves the dimensions at 0.
    ZelPy::WithoutGil(
        [&] {
            return ZelCommon::CTiffFile::ReadHeader(fileName, injectionData.width, injectionData.height,
                                                    injectionData.bytesPerPixel, format, MetaData);
        },
        [&](ZelCommon::CTiffFile::EError) {
            if (injectionData.width == 0 || injectionData.height == 0 || injectionData.bytesPerPixel == 0)
                ZEL_INJECTION_THROW("ZelCommon::CTiffFile::ReadHeader file " + fileName);
            RefuseOversized(injectionData, fileName);
        });

    ZelPy::WithoutGil(
        [&] {
            uint8_t* buffer = nullptr;
            const auto result = ZelCommon::CTiffFile::ReadData(fileName, buffer, injectionData.width,
                                                               injectionData.height, injectionData.bytesPerPixel);
            // Whatever the reader left is owned here from now on, also after a failure.
            injectionData.data.reset(buffer, &ZelCommon::CTiffFile::FreeData);
            return result;
        },
        [&](ZelCommon::CTiffFile::EError read) {
            if (read != ZelCommon::CTiffFile::eOK || (!injectionData.data && injectionData.Size() != 0))
                ZEL_INJECTION_THROW("ZelCommon::CTiffFile::ReadData file " + fileName + " error " +
                                    std::to_string(static_cast<int>(read)));
            // The reader reports the dimensions of the buffer it filled.
            RefuseOversized(injectionData, fileName);
        });
    const auto size = static_cast<uint32_t>(injectionData.Size());

    std::shared_ptr<ZelDev::CImageFrame> frame;
    ZEL_KIND_CHECK_WITHOUT_GIL(mStream->CreateFrame(frame, kFrameCapacity));
    const uint64_t room = frame && frame->GetData() ? frame->DataSize() : 0;
    if (!frame || room < size)
        ZEL_INJECTION_THROW("The injection frame holds " + std::to_string(room) + " bytes, too few for the " +
                            std::to_string(size) + " bytes of file " + fileName);

    frame->SetWidth(injectionData.width);
    frame->SetHeight(injectionData.height);
    frame->SetSourceWidth(injectionData.width);
    frame->SetSourceHeight(injectionData.height);
    frame->SetOffsetX(0);
    frame->SetOffsetY(0);
    frame->SetDataSize(size);
    if (size != 0)
        std::memcpy(frame->GetData(), injectionData.data.get(), size);

    ZEL_KIND_CHECK_WITHOUT_GIL(mStream->InjectFrame(frame));
}

template <>
void ZelPy::InitStreamArea<CInjectionStreamPy>(py::module_&)
{
    ZelPy::StreamClass<CInjectionStreamPy> stream;
    ZelPy::DefSharedOperations(stream, ZEL_HERE).def("InjectFrame", &CInjectionStreamPy::InjectFrame);
}
