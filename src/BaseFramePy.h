// The frame base ("BaseF"): the SDK frame as its common part, and the metadata reads that every
// frame class shares.
#pragma once

#include "BindingInternals.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "BindingTypes.h"
#include "ClassPy.h"
#include "GuardedCall.h"
#include "StreamKinds.h"
#include "ZelFrames.h"

// Raises the frame's not-initialised error when `handle` holds no frame.
#define ZEL_FRAME_GUARD(handle, text)                                                                     \
    ZEL_GUARD(handle, ::ZelDev::eInvalidFrameFromService, "eInvalidFrameFromService", text)

class CBaseFramePy
{
public:
    CBaseFramePy() = default;
    explicit CBaseFramePy(std::shared_ptr<const ZelDev::CBaseFrame> frame) : mBaseFrame(std::move(frame)) {}
    CBaseFramePy(const CBaseFramePy& other) = default;
    CBaseFramePy(CBaseFramePy&& other) noexcept = default;
    CBaseFramePy& operator=(const CBaseFramePy& other) = default;
    CBaseFramePy& operator=(CBaseFramePy&& other) noexcept = default;
    virtual ~CBaseFramePy() = default;

    uint64_t Timestamp() const;
    uint32_t FrameIndex() const;
    uint32_t ChunkIndex() const;
    bool Valid() const;
    uint32_t Score() const;
    uint64_t ServiceTimestamp() const;
    uint64_t StreamTimestamp() const;
    uint32_t CalibrationTemperature() const;
    bool WasRecorded() const;
    uint32_t ActiveProjector() const;
    uint32_t ProjectorLevel() const;
    uint32_t ProjectorType() const;

    // The share of the SDK frame that this wrapper holds (empty when it holds none).
    const std::shared_ptr<const ZelDev::CBaseFrame>& FrameShare() const { return mBaseFrame; }

protected:
    std::shared_ptr<const ZelDev::CBaseFrame> mBaseFrame;
};

// A frame class of one SDK frame type. The base's share of the SDK frame is its only one; the
// typed reads cast it. Copies and moves are the base's (a move moves the share).
template <class SdkFrame>
class CFramePy : public CBaseFramePy
{
public:
    using Frame = SdkFrame;

    CFramePy() = default;
    explicit CFramePy(std::shared_ptr<const SdkFrame> frame) noexcept : CBaseFramePy(std::move(frame)) {}

protected:
    // The SDK frame, or null when the wrapper holds none.
    const SdkFrame* FramePtr() const noexcept { return static_cast<const SdkFrame*>(mBaseFrame.get()); }
};

namespace ZelPy
{
    // Registers a frame class under the Python name of its row, derived from "BaseF".
    template <class FramePy, class... Extra>
    ZelPy::Class<FramePy, CBaseFramePy> DeclareFrame(pybind11::module_& m, const Extra&... extra)
    {
        return ZelPy::Class<FramePy, CBaseFramePy>(m, FrameKind<FramePy>::kName, extra...);
    }
}
