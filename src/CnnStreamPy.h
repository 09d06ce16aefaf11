// The CNN stream ("CnnS") wrapper, its frame ("CnnF") and the frame's header ("CnnFrameHdr").
//
// Unlike the other kinds, the stream's own operations ("Register", "StopNetwork", "WriteData")
// never raise for a missing stream or an SDK failure: they return the outcome as an error value.
// The frame's own reads report a missing frame on standard output and give a zero value.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BaseFramePy.h"
#include "StreamPy.h"
#include "ZelErrorPy.h"
#include "ZelFrames.h"

// A copy of a CNN frame's header, taken when it was read.
class CCnnFrameHdrPy
{
public:
    using CCnnFrameHdr = ZelDev::CCnnFrame::CCnnFrameHdr;
    using CCnnTailHdr = ZelDev::CCnnFrame::CCnnTailHdr;
    static constexpr size_t kTails = ZelDev::CCnnFrame::kMaxTails;

    // Every field zero.
    CCnnFrameHdrPy() = default;
    explicit CCnnFrameHdrPy(const CCnnFrameHdr& header) : mHeader(header) {}

    unsigned int TotalResultSize() const { return mHeader.TotalResultSize; }
    unsigned int NumOfTails() const { return mHeader.NumOfTails; }
    int NetworkId() const { return mHeader.NetworkId; }
    int FrameId() const { return mHeader.FrameId; }
    // New copies of the per-tail entries, in order.
    std::array<CCnnTailHdr, kTails> TailHeader() const;
    std::array<unsigned int, kTails> OffsetToBlob() const;

private:
    CCnnFrameHdr mHeader{};
};

class CCnnFramePy : public CFramePy<ZelDev::CCnnFrame>
{
public:
    using EEngineType = ZelDev::CCnnLoadParams::ECnnNetworkEngineType;

    using CFramePy::CFramePy;

    // Without a frame: " Empty CnnFrame " on standard output, and a header of zeros.
    CCnnFrameHdrPy FrameHeader() const;
    // Without a frame: the same line, and 0.
    EEngineType EngineType() const;
};

class CCnnStreamPy : public CStreamPy<CCnnStreamPy>
{
public:
    using CStreamPy::CStreamPy;
    ~CCnnStreamPy() override = default;

    // The input of the network: outer elements of rows of values.
    template <class T>
    using Data = std::vector<std::vector<std::vector<T>>>;
    using Shape = std::array<unsigned int, 3>;

    CZelErrorPy StopNetwork();

    // Writes the values of `data` in row-major order: every value of its first element's first
    // row, then of its next row, and so on, however the data is nested. The number of values
    // must be the product of `shape`; a shape whose product differs is refused with an error
    // value and reaches no SDK call. A product of 2^31 or more raises std::bad_alloc.
    template <class T>
    CZelErrorPy WriteData(const std::string& name, const ZelDev::CCnnImageDescriptor& descriptor, const Data<T>& data,
                          const Shape& shape, int extra);
};
