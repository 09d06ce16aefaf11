// The stand-in's SLAM streams, their frames and the SLAM map.
//
// The stream's own operations: "CSlamStream::Init" [camera system, first element of
// camera-to-module, first, second] (value "CSlamStream::Init.camera_system": the coordinate
// system it writes into the caller's record, also when it is scripted to fail, as a device may
// fill the record before refusing), "CSlamStream::GetTransformationsParams" (value
// "CSlamStream::GetTransformationsParams.camera_system": the coordinate system it fills on
// success), "CSlamStream::SetSlamPose" [mode, first and last pose element],
// "CSlamStream::LoadSlamMap" / "CSlamStream::SaveSlamMap" [path], "CSlamStream::GetSlamMap"
// (empty: success without a map).
//
// Frame n (settings read when the frame is made):
//   "slam.state", "slam.internal_state"   the states (default 1 "TrackOK", 4 "InTrack")
//   "slam.pose"    16 reals: the body-to-world pose (default element i: n + i / 4); the
//                  world-to-body pose is its negation
//   "slam.trace"   list of numbers: the debug trace as signed bytes (default n mod 128, -1, 127, -128)
// Map (made by the stream's first GetSlamMap; later ones return the same map):
//   "slam.map.points"  number of points (default 3): key k (1..N) holds (k, k / 2, -k)
//   "slam.map.created" what IsCreated answers (default 1)
// Every map operation is journaled as "CSlamMap::<operation>" [key]. "at" of a key the map does
// not hold throws std::out_of_range. GoToBegin and GoToEnd put the cursor on the first and last
// point and answer whether there is one; GoToNext and GoToPrev move it one step; IsInEnd is true
// once the cursor has passed the last point (and on an empty map); GetCurrent there gives key 0
// at (0, 0, 0).
#include <cmath>
#include <iterator>
#include <map>

#include "SimStreamEngine.h"

namespace ZelSim
{
    namespace
    {
        class SimSlamFrame final : public SimPlainFrame<ZelDev::CSlamFrame>
        {
        };

        class SimSlamMap final : public ZelDev::CSlamMap
        {
        public:
            SimSlamMap()
            {
                const long long count = GetInt("slam.map.points", 3);
                for (long long k = 1; k <= count; ++k)
                {
                    const float key = static_cast<float>(k);
                    mPoints.emplace(static_cast<uint32_t>(k), Point(key, key / 2, -key));
                }
                mCursor = mPoints.begin();
            }

            const Point& at(const uint32_t& key) const override
            {
                Record("CSlamMap::at", {Arg(key)});
                return mPoints.at(key);
            }
            uint64_t size() const override
            {
                Record("CSlamMap::size");
                return mPoints.size();
            }
            bool contains(const uint32_t& key) const override
            {
                Record("CSlamMap::contains", {Arg(key)});
                return mPoints.count(key) != 0;
            }
            void clear() override
            {
                Record("CSlamMap::clear");
                mPoints.clear();
                mCursor = mPoints.end();
            }
            bool GoToBegin() override
            {
                Record("CSlamMap::GoToBegin");
                mCursor = mPoints.begin();
                return !mPoints.empty();
            }
            bool GoToEnd() override
            {
                Record("CSlamMap::GoToEnd");
                mCursor = mPoints.empty() ? mPoints.end() : std::prev(mPoints.end());
                return !mPoints.empty();
            }
            void GoToNext() override
            {
                Record("CSlamMap::GoToNext");
                if (mCursor != mPoints.end())
                    ++mCursor;
            }
            void GoToPrev() override
            {
                Record("CSlamMap::GoToPrev");
                if (mCursor != mPoints.begin())
                    --mCursor;
            }
            bool IsInEnd() const override
            {
                Record("CSlamMap::IsInEnd");
                return mCursor == mPoints.end();
            }
            bool IsInBegin() const override
            {
                Record("CSlamMap::IsInBegin");
                return mCursor == mPoints.begin();
            }
            const Entry& GetCurrent() const override
            {
                Record("CSlamMap::GetCurrent");
                static const Entry none{0, Point()};
                return mCursor == mPoints.end() ? none : *mCursor;
            }
            bool IsCreated() const override
            {
                Record("CSlamMap::IsCreated");
                return GetInt("slam.map.created", 1) != 0;
            }

        private:
            std::map<uint32_t, Point> mPoints;
            std::map<uint32_t, Point>::const_iterator mCursor;
            LiveToken mToken{"slam map"};
        };
    }

    std::shared_ptr<ZelDev::CSlamFrame> MakeSlamFrame(uint32_t index, uint32_t, uint32_t)
    {
        auto frame = std::make_shared<SimSlamFrame>();
        frame->State = static_cast<ZelDev::ESlamState>(GetInt("slam.state", ZelDev::eTrackOK));
        frame->InternalState = static_cast<ZelDev::ESlamInternalState>(GetInt("slam.internal_state", ZelDev::eInTrack));
        const std::vector<double> pose = GetList("slam.pose", {});
        for (size_t i = 0; i < 16; ++i)
        {
            const double value = pose.empty() ? index + i / 4.0 : (i < pose.size() ? pose[i] : 0.0);
            frame->PoseBodyToWorld[i] = static_cast<float>(value);
            frame->PoseWorldToBody[i] = static_cast<float>(-value);
        }
        const std::vector<double> trace =
            GetList("slam.trace", {static_cast<double>(index % 128), -1.0, 127.0, -128.0});
        for (double value : trace)
            frame->DebugTrace.push_back(static_cast<signed char>(std::lround(value)));
        return frame;
    }

    std::shared_ptr<ZelDev::CSlamMap> MakeSlamMap() { return std::make_shared<SimSlamMap>(); }

    class SimSlamStream final : public SimFrameStream<ZelDev::CSlamStream>
    {
    public:
        using SimFrameStream::SimFrameStream;
        using SimFrameStream::Init;

        // Its own operations and values beside those of its layers.
        static Args Operations()
        {
            return Joined(SimFrameStream::Operations(),
                          {"GetTransformationsParams", "SetSlamPose", "LoadSlamMap", "SaveSlamMap", "GetSlamMap"});
        }
        static Args Values()
        {
            return Joined(SimFrameStream::Values(),
                          {"Init.camera_system", "GetTransformationsParams.camera_system"});
        }

        // Acts as the other streams' Init does (Act: its delay, also when it is scripted to fail),
        // and writes "CSlamStream::Init.camera_system", when scripted, into the caller's record,
        // also when the call is scripted to fail: on success before the stream reports its new
        // state, so that a stream seen initialised has filled the record.
        CZelError Init(ZelDev::Slam::CTransformationsParams& params, bool first, bool second) override
        {
            const auto fill = [&] {
                params.CameraSystem = static_cast<ZelDev::Slam::ECoordinateSystem>(
                    GetInt(Op("Init.camera_system"), params.CameraSystem));
            };
            CZelError e = Act("Init", {Arg(params.CameraSystem), Arg(params.CameraToModule[0]), Arg(first), Arg(second)},
                              [&] {
                                  fill();
                                  mEngine->Init();
                              });
            if (Failed(e))
                fill();
            return e;
        }
        // Fills the camera system only, from "CSlamStream::GetTransformationsParams.camera_system".
        CZelError GetTransformationsParams(ZelDev::Slam::CTransformationsParams& params) override
        {
            CZelError e = Call(Op("GetTransformationsParams"));
            if (!Failed(e))
                params.CameraSystem = static_cast<ZelDev::Slam::ECoordinateSystem>(
                    GetInt(Op("GetTransformationsParams.camera_system"), params.CameraSystem));
            return e;
        }
        CZelError SetSlamPose(const ZelDev::Slam::CSetPose& pose) override
        {
            return Call(Op("SetSlamPose"), {Arg(pose.Mode), Arg(pose.PoseBodyToWorld[0]), Arg(pose.PoseBodyToWorld[15])});
        }
        CZelError LoadSlamMap(const std::string& path) override { return Call(Op("LoadSlamMap"), {path}); }
        CZelError SaveSlamMap(const std::string& path) override { return Call(Op("SaveSlamMap"), {path}); }
        // The stream's one map, made on first request; an empty result leaves the handle as given.
        CZelError GetSlamMap(std::shared_ptr<ZelDev::CSlamMap>& map) override
        {
            CZelError e = Call(Op("GetSlamMap"));
            if (Failed(e) || TakeEmpty(Op("GetSlamMap")))
                return e;
            if (!mMap)
                mMap = MakeSlamMap();
            map = mMap;
            return e;
        }

    private:
        std::shared_ptr<ZelDev::CSlamMap> mMap;
    };

    namespace
    {
        const KeyDeclaration kValueKeys(KeyKind::Value,
            {"slam.state", "slam.internal_state", "slam.pose", "slam.trace", "slam.map.points", "slam.map.created"});
    }

    ZEL_SIM_STREAM_KIND(CSlamStream, SimSlamStream, 0, FramesOf<&MakeSlamFrame>)
}
