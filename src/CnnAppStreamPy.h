// The CNN application stream ("CnnAppS") wrapper, its frame ("CnnAppF") and the frame's result
// records ("RecognizedFace", "DetectedObject"; "ClassificationData" is the SDK's own record).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BaseFramePy.h"
#include "ImageFramePy.h"
#include "StreamPy.h"
#include "ZelErrorPy.h"
#include "ZelFrames.h"

// A recognised face: a copy of the SDK's record.
class CRecognizedFacePy : public ZelDev::CCnnAppFrame::CRecognizedFace
{
public:
    explicit CRecognizedFacePy(const ZelDev::CCnnAppFrame::CRecognizedFace& face) : CRecognizedFace(face) {}
};

// A detected object: a copy of the SDK's record.
class CDetectedObjectPy : public ZelDev::CCnnAppFrame::CDetectedObject
{
public:
    explicit CDetectedObjectPy(const ZelDev::CCnnAppFrame::CDetectedObject& object) : CDetectedObject(object) {}
};

class CCnnAppFramePy : public CFramePy<ZelDev::CCnnAppFrame>
{
public:
    using CClassificationData = ZelDev::CCnnAppFrame::CClassificationData;

    using CFramePy::CFramePy;

    // Copies of the frame's results, in the SDK's order (none when the SDK gives no list).
    std::vector<CRecognizedFacePy> FaceData() const;
    std::vector<CDetectedObjectPy> ObjectData() const;
    // A copy of the frame's classification (an empty one when the SDK gives none).
    CClassificationData Classification() const;
    // The segmentation image, sharing the SDK's image (a frame object without an image when
    // the frame carries none).
    CImageFramePy Segmentation() const;
    ZelDev::CCnnAppFrame::EOutputType OutputType() const;
    // The outcome of an enrollment, handed on as a value rather than raised.
    CZelErrorPy EnrollmentStatus() const;
    // Always 0 on a frame.
    int Width() const;
    int Height() const;

private:
    const ZelDev::CCnnAppFrame& Frame() const;
};

class CCnnAppStreamPy : public CStreamPy<CCnnAppStreamPy>
{
public:
    using CStreamPy::CStreamPy;
    ~CCnnAppStreamPy() override = default;

    // "Start"() starts the application with no network.
    static ZelDev::CZelError StartStream(ZelDev::CCnnAppStream& stream);

    void Init(ZelDev::CCnnAppFrame::EOutputType outputType);
    // Starts the application with a network description (and its options; none when omitted).
    void Start(const std::string& network);
    void Start(const std::string& network, const std::string& options);
    std::map<unsigned int, std::string> SegmentationLabels();
    void EnrollPerson(const std::string& name);
    void EnrollPerson(const std::string& name, const std::string& options);
    void DeletePerson(const std::string& name);
    std::vector<std::string> ListOfFaces();
    // 0xFFFFFFFF when the SDK reports success without naming a channel.
    uint32_t ImageChannel();
};
