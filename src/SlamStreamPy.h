// The SLAM stream ("SlamS"), its frames ("SlamF"), its map ("SlamMap") and the map's entries
// ("SlamMapPair").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "BaseFramePy.h"
#include "StreamPy.h"
#include "ValueRecordsPy.h"

class CSlamFramePy : public CFramePy<ZelDev::CSlamFrame>
{
public:
    using CFramePy::CFramePy;

    ZelDev::CSlamPose Pose4x4BodyToWorld() const;
    ZelDev::CSlamPose Pose4x4WorldToBody() const;
    ZelDev::ESlamState State() const;
    ZelDev::ESlamInternalState InternalState() const;
    std::vector<signed char> DebugTrace() const;

private:
    const ZelDev::CSlamFrame& Frame() const;
};

// One entry of the SLAM map, held by value.
class CSlamMapPairPy
{
public:
    CSlamMapPairPy() : mPair(0, ZelDev::CSlamMap::Point()) {}
    explicit CSlamMapPairPy(const ZelDev::CSlamMap::Entry& entry) : mPair(entry) {}

    uint32_t first() const { return mPair.first; }
    CPoint3DFloatPy second() const { return CPoint3DFloatPy(mPair.second); }

private:
    std::pair<const uint32_t, ZelDev::CSlamMap::Point> mPair;
};

// The SDK's SLAM map, shared. Without a map every operation says so on standard output and gives
// a neutral result; nothing raises.
class CSlamMapPy
{
public:
    CSlamMapPy() = default;
    explicit CSlamMapPy(std::shared_ptr<ZelDev::CSlamMap> map) : mMap(std::move(map)) {}

    const ZelDev::CSlamMap::Point& at(const uint32_t& key) const;
    uint64_t size() const;
    bool contains(const uint32_t& key) const;
    void clear();
    bool GoToBegin();
    bool GoToEnd();
    void GoToNext();
    void GoToPrev();
    bool IsInEnd() const;
    bool IsInBegin() const;
    bool IsCreated() const;
    CSlamMapPairPy GetCurrent() const;

private:
    std::shared_ptr<ZelDev::CSlamMap> mMap;
};

class CSlamStreamPy : public CStreamPy<CSlamStreamPy>
{
public:
    using CStreamPy::CStreamPy;
    ~CSlamStreamPy() override = default;

    void Init(ZelDev::Slam::CTransformationsParams& params);
    void Init(ZelDev::Slam::CTransformationsParams& params, bool first);
    void Init(ZelDev::Slam::CTransformationsParams& params, bool first, bool second);
    ZelDev::Slam::CTransformationsParams TransformationsParams() const;
    void SetSlamPose(const ZelDev::Slam::CSetPose& pose);
    void LoadSlamMap(const std::string& path);
    void SaveSlamMap(const std::string& path);
    CSlamMapPy SlamMap() const;
};
