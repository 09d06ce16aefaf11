// The stereo stream ("StereoS") and stereo frame ("StereoF") wrappers.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "BaseFramePy.h"
#include "ImageFramePy.h"
#include "StreamPy.h"

// A left and a right image taken together. Each half handed out shares the ownership of the
// whole stereo frame.
class CStereoFramePy : public CFramePy<ZelDev::CStereoImageFrame>
{
public:
    using CFramePy::CFramePy;

    CStereoImagePy LeftFrame() const;
    CStereoImagePy RightFrame() const;
    // Writes the two halves side by side as one TIFF image. It raises nothing: what prevents the
    // write is reported on standard output.
    void Save(const std::string& fileName) const;

private:
    CStereoImagePy Half(ZelDev::CImageFrame* (ZelDev::CStereoImageFrame::*side)() const) const;
};

class CStereoStreamPy : public CStreamPy<CStereoStreamPy>
{
public:
    using CStreamPy::CStreamPy;
    ~CStereoStreamPy() override = default;

    void Init(ZelDev::CStereoImageStream::EOutputFormat format);
    void Start(bool flag);
    void SetCroppingROI(uint32_t first, uint32_t second);
};
