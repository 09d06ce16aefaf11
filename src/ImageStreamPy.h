// The image stream ("ImageS") wrapper.
#pragma once

#include "StreamPy.h"
#include "ImageFramePy.h"

class CImageStreamPy : public CStreamPy<ZelDev::CImageStream, ZelDev::CImageFrame, CImageStreamPy, CImageFramePy>
{
public:
    using CStreamPy<ZelDev::CImageStream, ZelDev::CImageFrame, CImageStreamPy, CImageFramePy>::CStreamPy;
    ~CImageStreamPy() override = default;
};
