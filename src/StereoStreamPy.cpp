/*
 * Binds the stereo kind to Python. Stream operations raise when no SDK stream is held; Init and
 * Start call the SDK with the interpreter lock released. Each half of a frame is wrapped together
 * with a share of the whole stereo frame. Save joins the halves that are present, row by row, into
 * one buffer and writes it as a TIFF. Every obstacle to the write is printed on standard output
 * rather than raised.
 */
#include "BindingInternals.h"

#include "StereoStreamPy.h"

#include <cstring>
#include <iostream>
#include <limits>
#include <vector>

#include "CallbackPy.h"
#include "Registration.h"
#include "ZelCommon.h"

void CStereoStreamPy::Init(ZelDev::CStereoImageStream::EOutputFormat format)
{
    ZEL_KIND_GUARD();
    ZEL_KIND_CHECK_WITHOUT_GIL(mStream->Init(format));
}

void CStereoStreamPy::Start(bool flag)
{
    ZEL_KIND_GUARD();
    ZEL_KIND_CHECK_WITHOUT_GIL(mStream->Start(flag));
}

void CStereoStreamPy::SetCroppingROI(uint32_t first, uint32_t second)
{
    ZEL_KIND_GUARD();
    ZEL_KIND_CHECK(mStream->SetCroppingROI(first, second));
}

// `side` selects the SDK getter, so one guard and one wrapping step serve both LeftFrame and
// RightFrame. The half pointer is passed on exactly as the getter returns it.
CStereoImagePy CStereoFramePy::Half(ZelDev::CImageFrame* (ZelDev::CStereoImageFrame::*side)() const) const
{
    ZEL_FRAME_KIND_GUARD(FramePtr());
    return CStereoImagePy(FrameShare(), (FramePtr()->*side)());
}

CStereoImagePy CStereoFramePy::LeftFrame() const { return Half(&ZelDev::CStereoImageFrame::GetLeftFrame); }

CStereoImagePy CStereoFramePy::RightFrame() const { return Half(&ZelDev::CStereoImageFrame::GetRightFrame); }

namespace
{
    // The whole line, with its prefix, is built as one string before it is written and flushed.
    void SaveProblem(const std::string& text) { std::cout << ("CStereoFramePy::Save " + text + '\n') << std::flush; }

    // The halves that are there, left first.
    std::vector<const ZelDev::CImageFrame*> Halves(const ZelDev::CStereoImageFrame& frame)
    {
        std::vector<const ZelDev::CImageFrame*> halves;
        // A null half is skipped, so a frame that holds only a right image saves that image alone.
        for (const ZelDev::CImageFrame* half : {frame.GetLeftFrame(), frame.GetRightFrame()})
            if (half)
                halves.push_back(half);
        return halves;
    }
}

void CStereoFramePy::Save(const std::string& fileName) const
{
    // The checks below run in order. The first that fails prints its reason and returns before any
    // file is written.
    if (!FramePtr())
    {
        SaveProblem(ZelPy::FrameKind<CStereoFramePy>::kNotInitialised);
        return;
    }
    if (!ZelPy::IsPlainFileName(fileName))
    {
        SaveProblem("embedded null byte in the file name");
        return;
    }
    const std::vector<const ZelDev::CImageFrame*> halves = Halves(*FramePtr());
    if (halves.empty())
    {
        SaveProblem("the stereo frame holds no image");
        return;
    }
    const ZelDev::CImageFrame& first = *halves.front();
    const uint64_t height = first.Height();
    const uint64_t bytesPerPixel = first.BytesPerPixel();
    uint64_t width = 0;
    for (const ZelDev::CImageFrame* half : halves)
    {
        // All halves must match the first in height, format and bytes per pixel; only the widths
        // may differ, and they are added. For example, 640 + 480 wide at height 400 and 2 bytes
        // per pixel gives width 1120 and a 896000-byte buffer.
        if (half->Height() != height || half->Format() != first.Format() || half->BytesPerPixel() != bytesPerPixel)
        {
            SaveProblem("the left and right images differ in height or format");
            return;
        }
        width += half->Width();
    }
    // The width is narrowed to uint32_t for the write, so an overflow is reported here instead of
    // being truncated.
    if (width > std::numeric_limits<uint32_t>::max())
    {
        SaveProblem("the images are too wide to be saved side by side");
        return;
    }

    // Row by row: the left row, then the right row.
    std::vector<uint8_t> pixels(width * height * bytesPerPixel);
    uint8_t* out = pixels.data();
    // Each half's rows are read as packed, width times bytes per pixel apart. For a 640-wide half
    // at 2 bytes per pixel, row 1 starts at byte 1280.
    for (uint64_t y = 0; y < height; ++y)
        for (const ZelDev::CImageFrame* half : halves)
        {
            const uint64_t rowBytes = uint64_t(half->Width()) * bytesPerPixel;
            std::memcpy(out, half->GetData() + y * rowBytes, rowBytes);
            out += rowBytes;
        }

    ZelCommon::CTiffFile::CMetaData metaData;
    // The frame's format is handed to the TIFF writer by its integer value, so the two
    // enumerations must share their numbering.
    const auto result = ZelCommon::CTiffFile::Write(
        fileName, pixels.data(), static_cast<uint32_t>(width), static_cast<uint32_t>(height),
        static_cast<ZelCommon::CTiffFile::ETiffFormat>(static_cast<int>(first.Format())), metaData,
        std::numeric_limits<uint64_t>::max(), std::string());
    // Any result other than eOK is reported, and the file may then be missing or incomplete.
    if (result != ZelCommon::CTiffFile::eOK)
        SaveProblem("Failed in CTiffFile::Write()");
}

static void DefineStereoFrame()
{
    auto cls = ZelPy::Class<CStereoFramePy, CBaseFramePy>::Of();
    // Unlike "SlamF", "StereoF" can also be built empty. Its reads then raise, and Save prints the
    // not-initialised text.
    cls.def(py::init<>());
    cls.def(py::init<std::shared_ptr<const ZelDev::CStereoImageFrame>>());
    cls.def_property_readonly("LeftFrame", &CStereoFramePy::LeftFrame);
    cls.def_property_readonly("RightFrame", &CStereoFramePy::RightFrame);
    cls.def("Save", &CStereoFramePy::Save);
}

static void DefineStereoStream()
{
    using Stereo = CStereoStreamPy;
    ZelPy::StreamClass<Stereo> stream;
    ZelPy::OwnOperations<Stereo> own;
    own.beforeStart = [](ZelPy::Class<Stereo>& cls) { cls.def("Init", &Stereo::Init); };
    own.beforeGetFrame = [](ZelPy::Class<Stereo>& cls) { cls.def("Start", &Stereo::Start); };
    ZelPy::Class<Stereo>& cls = ZelPy::DefSharedOperations(stream, ZEL_HERE, own);
    cls.def("SetCroppingROI", &Stereo::SetCroppingROI);
}

template <>
void ZelPy::InitStreamArea<CStereoStreamPy>(py::module_&)
{
    DefineStereoFrame();
    DefineStereoStream();
}
